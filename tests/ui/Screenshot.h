#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace quorvel {

// Renders a widget offscreen to PNG files under the build tree's screenshots/ folder, once
// in the light and once in the dark appearance: <name>-light.png and <name>-dark.png. The
// widget is made anew for each appearance and drawn on a plain desktop-like backdrop, so
// translucency and rounded corners show.
// Answers the files written.
using WidgetFactory = std::function<std::unique_ptr<QWidget>()>;
QStringList saveScreenshots(const QString& name, const WidgetFactory& make);

// The same, with each widget made and shown in the other appearance and the appearance
// then switched: how a window left open looks once the user changes the appearance.
QStringList saveScreenshotsAfterSwitch(const QString& name, const WidgetFactory& make);

// The path of a PNG file named `name` in the screenshots/ folder, which is made if need be.
QString screenshotPath(const QString& name);

// The widget shown (not on screen) and drawn at twice the scale on the backdrop of the
// screenshots, in the appearance in use now.
QImage rendered(QWidget& widget);

}  // namespace quorvel
