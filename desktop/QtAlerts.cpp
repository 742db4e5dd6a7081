#include "QtAlerts.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <vector>

namespace quorvel {

namespace {

QMessageBox::Icon iconFor(AlertStyle style) {
    switch (style) {
        case AlertStyle::informational: return QMessageBox::Information;
        case AlertStyle::warning: return QMessageBox::Warning;
        case AlertStyle::critical: return QMessageBox::Critical;
    }
    return QMessageBox::Information;
}

}  // namespace

std::optional<std::size_t> QtAlerts::runModal(const Alert& alert) {
    QMessageBox box;
    box.setIcon(iconFor(alert.style));
    box.setText(QString::fromStdString(alert.messageText));
    box.setInformativeText(QString::fromStdString(alert.informativeText));
    std::vector<QPushButton*> buttons;
    for (std::size_t index = 0; index < alert.buttonTitles.size(); ++index) {
        buttons.push_back(box.addButton(QString::fromStdString(alert.buttonTitles[index]),
                                        index == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    }
    if (!buttons.empty()) box.setDefaultButton(buttons.front());
    if (buttons.size() > 1) box.setEscapeButton(buttons.back());
    box.exec();

    for (std::size_t index = 0; index < buttons.size(); ++index) {
        if (box.clickedButton() == buttons[index]) return index;
    }
    return std::nullopt;
}

}  // namespace quorvel
