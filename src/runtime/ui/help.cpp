// The help window over Qt's help engine: the book's contents, index and full-text search beside the
// page.  The installed book is copied once into the user's cache folder, where the engine may keep
// its search index.
#include "ui/help.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QScrollBar>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/driver.h"
#include "ui/window_p.h"

namespace ui {

namespace {

const QString kNamespace = QStringLiteral("com.tarnwick.twkap");

QString installedBook() {
  if (QByteArray env = qgetenv("TWK_HELP_BOOK"); !env.isEmpty() && QFileInfo::exists(QString::fromLocal8Bit(env)))
    return QString::fromLocal8Bit(env);
  const QString dir = QApplication::applicationDirPath();
  for (const QString& tryIt : {dir + "/../share/twk/help/twk.qhc", dir + "/share/twk/help/twk.qhc",
                               QStringLiteral("/usr/local/share/twk/help/twk.qhc"), QStringLiteral("/usr/share/twk/help/twk.qhc")})
    if (QFileInfo::exists(tryIt)) return QFileInfo(tryIt).canonicalFilePath();
  return {};
}

// The engine over a copy of the book in the user's cache (made again when the installed one changes).
QHelpEngine* engine() {
  static QHelpEngine* e = nullptr;
  static bool tried = false;
  if (tried) return e;
  tried = true;
  ensureApp();
  const QString book = installedBook();
  if (book.isEmpty()) return nullptr;
  const QFileInfo qhc(book), qch(qhc.absolutePath() + "/twk.qch");
  if (!qch.exists()) return nullptr;
  QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (cache.isEmpty()) cache = QDir::tempPath();
  cache += "/twkap-help-" + QString::number(qHash(qhc.absoluteFilePath()));
  QDir().mkpath(cache);
  const QString stamp = QString::number(qch.lastModified().toMSecsSinceEpoch()) + ":" + QString::number(qch.size());
  QFile mark(cache + "/stamp");
  QString had;
  if (mark.open(QIODevice::ReadOnly)) had = QString::fromUtf8(mark.readAll());
  mark.close();
  if (had != stamp) {
    QDir(cache).removeRecursively();
    QDir().mkpath(cache);
    if (!QFile::copy(qhc.absoluteFilePath(), cache + "/twk.qhc") || !QFile::copy(qch.absoluteFilePath(), cache + "/twk.qch"))
      return nullptr;
    QFile::setPermissions(cache + "/twk.qhc", QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(cache + "/twk.qch", QFile::ReadOwner | QFile::WriteOwner);
    if (mark.open(QIODevice::WriteOnly)) mark.write(stamp.toUtf8());
    mark.close();
  }
  e = new QHelpEngine(cache + "/twk.qhc", QApplication::instance());
  if (!e->setupData()) {
    delete e;
    e = nullptr;
  }
  return e;
}

QUrl urlOf(const std::string& urlOrTopic) {
  const QString t = qs(urlOrTopic);
  if (t.startsWith(QLatin1String("qthelp:"))) return QUrl(t);
  QString path = t, anchor;
  if (int hash = path.indexOf('#'); hash >= 0) {
    anchor = path.mid(hash + 1);
    path.truncate(hash);
  }
  if (!path.contains('.')) path += QStringLiteral(".htm");
  if (!path.startsWith(QLatin1String("html/"))) path = QStringLiteral("html/") + path;
  QUrl u(QStringLiteral("qthelp://%1/doc/%2").arg(kNamespace, path));
  if (!anchor.isEmpty()) u.setFragment(anchor);
  return u;
}

// A page of the book with the pictures and pages it links to read from the book as well.
class Page : public QTextBrowser {
 public:
  explicit Page(QHelpEngine* e) : e_(e) { setOpenExternalLinks(false); }
  QVariant loadResource(int type, const QUrl& name) override {
    if (name.scheme() == QLatin1String("qthelp")) return e_->fileData(name);
    return QTextBrowser::loadResource(type, name);
  }

 private:
  QHelpEngine* e_;
};

class HelpWindow : public QDialog {
 public:
  explicit HelpWindow(QHelpEngine* e, QWidget* parent) : QDialog(parent), e_(e) {
    setWindowTitle(QStringLiteral("Help"));
    auto* split = new QSplitter(this);
    auto* side = new QTabWidget;
    side->addTab(e->contentWidget(), QStringLiteral("Contents"));
    auto* indexPage = new QWidget;
    auto* iv = new QVBoxLayout(indexPage);
    auto* find = new QLineEdit;
    find->setPlaceholderText(QStringLiteral("Look for"));
    iv->addWidget(find);
    iv->addWidget(e->indexWidget());
    side->addTab(indexPage, QStringLiteral("Index"));
    auto* searchPage = new QWidget;
    auto* sv = new QVBoxLayout(searchPage);
    sv->addWidget(e->searchEngine()->queryWidget());
    sv->addWidget(e->searchEngine()->resultWidget(), 1);
    side->addTab(searchPage, QStringLiteral("Search"));
    page_ = new Page(e);
    split->addWidget(side);
    split->addWidget(page_);
    split->setStretchFactor(1, 3);
    auto* v = new QVBoxLayout(this);
    v->addWidget(split, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    bar->addWidget(close);
    v->addLayout(bar);
    QObject::connect(close, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(find, &QLineEdit::textChanged, e->indexWidget(), [e](const QString& t) { e->indexWidget()->filterIndices(t); });
    // An entry of the contents shows its page at once, on a single click as on activation; a page
    // named without a part is shown from its top, also when it is the page already shown.
    QObject::connect(e->contentWidget(), &QHelpContentWidget::linkActivated, page_, [this](const QUrl& u) { open(u); });
    QObject::connect(e->contentWidget(), &QAbstractItemView::clicked, page_, [this, e](const QModelIndex& i) {
      if (QHelpContentItem* item = e->contentModel()->contentItemAt(i)) open(item->url());
    });
    QObject::connect(e->indexWidget(), &QHelpIndexWidget::documentActivated, this,
                     [this](const QHelpLink& l, const QString&) { page_->setSource(l.url); });
    QObject::connect(e->indexWidget(), &QHelpIndexWidget::documentsActivated, this,
                     [this](const QList<QHelpLink>& l, const QString&) { if (!l.isEmpty()) page_->setSource(l.first().url); });
    QObject::connect(e->searchEngine()->queryWidget(), &QHelpSearchQueryWidget::search, this,
                     [e] { e->searchEngine()->search(e->searchEngine()->queryWidget()->searchInput()); });
    QObject::connect(e->searchEngine()->resultWidget(), &QHelpSearchResultWidget::requestShowLink, page_,
                     [this](const QUrl& u) { page_->setSource(u); });
    const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    resize(std::min(1000, room.width() - 40), std::min(700, room.height() - 60));
    e->searchEngine()->scheduleIndexDocumentation();
  }
  ~HelpWindow() override {
    // the engine's widgets outlive the window: the engine owns them
    for (QWidget* w : {static_cast<QWidget*>(e_->contentWidget()), static_cast<QWidget*>(e_->indexWidget()),
                       static_cast<QWidget*>(e_->searchEngine()->queryWidget()),
                       static_cast<QWidget*>(e_->searchEngine()->resultWidget())})
      w->setParent(nullptr);
  }
  void open(const QUrl& u) {
    page_->setSource(u);
    if (u.fragment().isEmpty()) page_->verticalScrollBar()->setValue(0);
  }

 private:
  QHelpEngine* e_;
  Page* page_;
};

}  // namespace

std::string helpBookFile() {
  ensureApp();
  return ss(installedBook());
}

std::string helpUrl(const std::string& topic) {
  QHelpEngine* e = engine();
  if (!e || topic.empty()) return {};
  QUrl u = urlOf(topic);
  QUrl page = u;
  page.setFragment(QString());
  if (e->findFile(page).isEmpty() || e->fileData(page).isEmpty()) return {};
  return ss(u.toString());
}

std::string helpPage(const std::string& urlOrTopic) {
  QHelpEngine* e = engine();
  if (!e) return {};
  QUrl u = urlOf(urlOrTopic);
  u.setFragment(QString());
  return e->fileData(u).toStdString();
}

std::vector<std::string> helpTopics() {
  std::vector<std::string> out;
  QHelpEngine* e = engine();
  if (!e) return out;
  for (const QUrl& u : e->files(kNamespace, QString(), QStringLiteral("htm")))
    out.push_back(ss(u.path().mid(QStringLiteral("/doc/").size())));
  return out;
}

std::vector<std::pair<std::string, std::string>> helpIndex() {
  std::vector<std::pair<std::string, std::string>> out;
  QHelpEngine* e = engine();
  if (!e) return out;
  QHelpIndexModel* m = e->indexModel();
  if (m->rowCount() == 0) {
    QEventLoop wait;
    QObject::connect(m, &QHelpIndexModel::indexCreated, &wait, &QEventLoop::quit);
    m->createIndex(QString());
    QTimer::singleShot(10000, &wait, &QEventLoop::quit);
    if (m->isCreatingIndex()) wait.exec();
  }
  for (int r = 0; r < m->rowCount(); ++r) {
    const QString word = m->data(m->index(r, 0), Qt::DisplayRole).toString();
    for (const QHelpLink& l : e->documentsForKeyword(word))
      out.emplace_back(ss(word), ss(l.url.path().mid(QStringLiteral("/doc/").size()) +
                                    (l.url.hasFragment() ? "#" + l.url.fragment() : QString())));
  }
  return out;
}

std::vector<std::string> searchHelp(const std::string& query) {
  std::vector<std::string> out;
  QHelpEngine* e = engine();
  if (!e) return out;
  QHelpSearchEngine* s = e->searchEngine();
  {
    QEventLoop wait;
    QObject::connect(s, &QHelpSearchEngine::indexingFinished, &wait, &QEventLoop::quit);
    QTimer::singleShot(30000, &wait, &QEventLoop::quit);
    s->reindexDocumentation();
    wait.exec();
  }
  QEventLoop wait;
  QObject::connect(s, &QHelpSearchEngine::searchingFinished, &wait, &QEventLoop::quit);
  QTimer::singleShot(10000, &wait, &QEventLoop::quit);
  s->search(qs(query));
  wait.exec();
  for (const QHelpSearchResult& r : s->searchResults(0, s->searchResultCount()))
    out.push_back(ss(r.url().path().mid(QStringLiteral("/doc/").size())));
  return out;
}

bool showHelp(const std::string& url) {
  if (Driver* d = Driver::current()) {
    d->noteShown("help|" + url);
    return !helpPage(url).empty();
  }
  QHelpEngine* e = engine();
  if (!e) return false;
  HelpWindow w(e, QApplication::activeModalWidget());
  w.open(urlOf(url));
  w.exec();
  return true;
}

}  // namespace ui
