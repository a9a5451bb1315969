// For every user: what the window tells assistive technology beyond Qt's own
// events, and sizes that fit the screen at any scale.
#pragma once

#include <QSize>
#include <QString>

QT_BEGIN_NAMESPACE
class QObject;
class QWidget;
QT_END_NAMESPACE

namespace lcg_app {

// Has a screen reader speak text once, on behalf of source, whose text it has
// just become (a status line, a confirmation label). Qt 6.4 has no
// announcement event. On Windows its UI Automation bridge raises a value
// change that carries a string as a UIA notification event (Windows 10 1709
// and later), which NVDA and Narrator speak, while it passes name changes on
// only for combo boxes; so this sends that value change there. Elsewhere the
// label's own name change (sent by QLabel::setText for a label without an
// accessible name of its own) is what AT-SPI carries, and a value change of
// an object without a value would only draw a warning from Qt's AT-SPI bridge.
void announce(QObject* source, const QString& text);

// size where it fits the available area of the screen that window shows on
// (less a title bar and borders, which are known only once it is shown),
// else as much as fits; never less than its layout needs.
QSize fitting_size(const QWidget* window, QSize size);

}  // namespace lcg_app
