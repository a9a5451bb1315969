// What the window tells assistive technology beyond Qt's own events.
#pragma once

#include <QString>

QT_BEGIN_NAMESPACE
class QObject;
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

}  // namespace lcg_app
