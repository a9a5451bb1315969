#include "accessibility.h"

#include <QAccessible>
#include <QScreen>
#include <QStyle>
#include <QWidget>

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

QSize fitting_size(const QWidget* window, QSize size) {
  if (const QScreen* screen = window->screen()) {
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const QSize frame(2 * 8, title + 2 * 8);
    size = size.boundedTo(screen->availableGeometry().size() - frame);
  }
  return size.expandedTo(window->minimumSizeHint());
}

}  // namespace lcg_app
