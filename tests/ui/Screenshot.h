#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace quorvel {

// Renders a widget offscreen to PNG files under the build tree's screenshots/ folder, once
// in the light and once in the dark appearance: <name>-light.png and <name>-dark.png. The
// widget is made anew for each appearance (views read their colours when they are built)
// and drawn on a plain desktop-like backdrop, so translucency and rounded corners show.
// Answers the files written.
using WidgetFactory = std::function<std::unique_ptr<QWidget>()>;
QStringList saveScreenshots(const QString& name, const WidgetFactory& make);

}  // namespace quorvel
