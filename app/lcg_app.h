// LCGApp: the tool's one window. A parameter group on top, the read-only
// result view in the middle, a status line at the bottom; four buttons.
#pragma once

#include <QFont>
#include <QObject>
#include <QStringList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs.h"
#include "params.h"
#include "result_view.h"
#include "run.h"

QT_BEGIN_NAMESPACE
class QAction;
class QApplication;
class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;
QT_END_NAMESPACE

namespace lcg_app {

class LCGApp : public QObject {
 public:
  // Builds the window's contents into root (title, sizes, widgets). Dialogs go
  // through dialogs when given (it must outlive the window), else the real ones.
  explicit LCGApp(QWidget* root, Dialogs* dialogs = nullptr);
  ~LCGApp() override;

  QWidget* root;
  // The last successful run; Copy and Save serve these.
  const std::vector<std::int64_t>& last_results() const { return _run.values; }
  const std::optional<std::string>& last_seed() const { return _last_seed; }
  // The numbered text of last_results, made when asked for (Copy, Save).
  std::string last_text() const { return numbered_text(_run.values); }

 private:
  void _build_params();
  void _build_result();
  void _build_status();
  // The only way the result area's content changes.
  void _set_text(ResultLines content);
  // Sets the status line; its tooltip repeats it whole (the bar may cut it)
  // and names the seed that repeats the last run.
  void _set_status(const QString& text);

  void on_generate();
  void on_copy();
  void on_save();
  void on_clear();
  // The result area's menu: the run's values for a spreadsheet, and their
  // distribution.
  void on_copy_values();
  void on_copy_sorted();
  void on_copy_table();
  void on_distribution();
  // Copies the seed that repeats the last run.
  void on_copy_seed();
  // F1 and the result area's menu: the 关于 dialog with the version.
  void on_about();
  // Puts text on the clipboard and confirms what was copied.
  void _copy_to_clipboard(const std::string& text, const QString& what);

  // True when a run's results are held; otherwise tells the user and gives false.
  bool _has_results();
  // Runs a handler so that no exception can leave a Qt slot.
  void _guarded(void (LCGApp::*handler)());
  // An entry at least chars average characters wide and wide enough for
  // digits of its widest digit.
  QLineEdit* _entry(const char* name, const QString& text, int chars, int digits);
  QLineEdit* _entry_of(Field field) const;

  std::unique_ptr<Dialogs> _own_dialogs;
  Dialogs* _dialogs;
  QVBoxLayout* _main_layout = nullptr;
  // One run's state, replaced whole: by a run, by 清空 (with an empty one),
  // and by a run that fails while drawing into the last one's memory.
  struct Run {
    std::vector<std::int64_t> values;  // in the order drawn; the view shows them
    // The seed that repeats the run: as entered, or the starting state of a
    // run seeded from entropy. Empty when there is no run.
    QString repeat_seed;
    // The run's range and mode, for its distribution.
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    bool repeats = false;
  };
  // Puts run in place of the last one: the view lets go of the old values
  // before they go, then shows the new ones.
  void _replace_run(Run run);
  Run _run;
  // What the status line showed as the seed of the last run (kept by 清空).
  std::optional<std::string> _last_seed;
  QString _save_dir;  // where the save dialog opens

  QLineEdit* var_count = nullptr;
  QLineEdit* var_seed = nullptr;
  QLineEdit* var_lo = nullptr;
  QLineEdit* var_hi = nullptr;
  QCheckBox* var_allow_dup = nullptr;
  ResultView* txt = nullptr;
  QLabel* var_status = nullptr;
};

// A font of points points whose face is fixed-pitch: the first of families
// that resolves to one (the system's fixed font is tried after the first),
// else any fixed-pitch family installed, else the system's fixed font.
QFont fixed_pitch_font(const QStringList& families, int points);

// Loads Qt's own Simplified Chinese translations (standard buttons, file
// dialog) whatever the system's locale.
void install_chinese_translations(QApplication& app);

}  // namespace lcg_app
