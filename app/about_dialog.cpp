#include "about_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "isa.h"

#ifndef LCG_VERSION
#error "LCG_VERSION names the project's version"
#endif
#ifndef LCG_PRODUCT_NAME
#error "LCG_PRODUCT_NAME names the product (packaging/product.env)"
#endif

namespace lcg_app {

namespace {

// The file beside the program, or under the installed prefix's documentation.
QString existing(const QString& path) { return QFileInfo(path).isFile() ? QFileInfo(path).absoluteFilePath() : QString(); }

QString link(const QString& path, const QString& text) {
  return QStringLiteral("<a href=\"%1\">%2</a>").arg(QUrl::fromLocalFile(path).toString().toHtmlEscaped(), text);
}

}  // namespace

QString AboutDialog::notices_file() {
  const QString dir = QCoreApplication::applicationDirPath();
#if defined(Q_OS_WIN)
  return existing(dir + QStringLiteral("/THIRD-PARTY-NOTICES.txt"));
#else
  return existing(dir + QStringLiteral("/../share/doc/lcg-random/copyright"));
#endif
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  const QString name = QStringLiteral(LCG_PRODUCT_NAME);
  setWindowTitle(QStringLiteral("关于") + name);
  setObjectName(QStringLiteral("about"));

  // The two lines that lcg_random --version prints, with the product's name.
  auto* heading = new QLabel(QStringLiteral("<b>%1</b><br>版本 %2<br>路径: %3")
                                 .arg(name.toHtmlEscaped(), QStringLiteral(LCG_VERSION),
                                      QString::fromLatin1(lcg_random::isa_name(lcg_random::active_isa()))));
  heading->setObjectName(QStringLiteral("about_version"));
  heading->setTextInteractionFlags(Qt::TextSelectableByMouse);  // for a bug report

  const QString notices = notices_file();
#if defined(Q_OS_WIN)
  const QString carried = QStringLiteral(
      "Qt 6（LGPL-3.0）、ICU（Unicode-DFS-2016）、Boost.Math（BSL-1.0）、"
      "MinGW-w64 运行库（ZPL-2.1、MIT 及 BSD 类条款）、GCC 运行库（GPL-3.0，附 GCC 运行库例外）");
  const QString licence_file = existing(QCoreApplication::applicationDirPath() + QStringLiteral("/LICENSE.txt"));
  const QString notices_text = QStringLiteral("第三方声明");
#else
  const QString carried = QStringLiteral("Qt 6（LGPL-3.0）、ICU（Unicode-DFS-2016）、Boost.Math（BSL-1.0）");
  const QString licence_file;  // the package's copyright file holds the licence and the notices
  const QString notices_text = QStringLiteral("许可证全文和第三方声明");
#endif
  QString terms = QStringLiteral("本程序以 MIT 许可证发布") +
                  (licence_file.isEmpty() ? QString() : QStringLiteral("（%1）").arg(link(licence_file, QStringLiteral("许可证全文")))) +
                  QStringLiteral("。<br>本程序使用了以下第三方软件：") + carried.toHtmlEscaped() + QStringLiteral("。<br>");
  terms += notices.isEmpty() ? QStringLiteral("第三方声明随安装包提供，在本程序所在位置没有找到。")
                             : link(notices, notices_text);
  auto* licences = new QLabel(terms);
  licences->setObjectName(QStringLiteral("about_licences"));
  licences->setWordWrap(true);
  licences->setTextFormat(Qt::RichText);
  // Opened by the desktop's viewer, not followed inside the label.
  licences->setTextInteractionFlags(Qt::TextBrowserInteraction);
  connect(licences, &QLabel::linkActivated, this, [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  QPushButton* about_qt = buttons->addButton(QStringLiteral("关于 Qt"), QDialogButtonBox::ActionRole);
  about_qt->setObjectName(QStringLiteral("about_qt"));
  connect(about_qt, &QPushButton::clicked, this, [this] { QMessageBox::aboutQt(this, QStringLiteral("关于 Qt")); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(licences);
  layout->addWidget(buttons);
  setMinimumWidth(480);
}

}  // namespace lcg_app
