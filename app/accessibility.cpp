#include "accessibility.h"

#include <QAccessible>

namespace lcg_app {

void announce(QObject* source, const QString& text) {
#if defined(Q_OS_WIN)
  QAccessibleValueChangeEvent event(source, text);
  QAccessible::updateAccessibility(&event);
#else
  (void)source;
  (void)text;
#endif
}

}  // namespace lcg_app
