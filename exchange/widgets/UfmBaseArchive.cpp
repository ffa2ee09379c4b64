#include "UfmBaseArchive.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UArchivBase.h"
#include "UClassLogFile.h"
#include "UClassObosnovVEZ.h"
#include "UConstStr.h"
#include "UdmData.h"
#include "UserFile.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString ArchivDlgText(const char *text) { return Tr(QString::fromUtf8(text)); }

QString ArchivDlgError(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const EIBError *>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

// "h:nn:ss" of a span of days.
QString ArchivDlgTime(double days)
{
    const qint64 seconds = std::llround(std::max(0.0, days) * 86400.0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QWidget *ArchivDlgPanel(QWidget *parent, const char *name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

template <class T>
T *ArchivDlgNamed(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TfmBaseArchive::TfmBaseArchive(QWidget *owner, int mode, TIBDatabase *db)
    : QDialog(owner), FMode(mode), FDb(db ? db : (dmData ? &dmData->DB : nullptr))
{
    setObjectName(QStringLiteral("fmBaseArchive"));
    AskSaveFile = [](QWidget *w) {
        return QFileDialog::getSaveFileName(w, ArchivDlgText("Введите имя файла архива расценок"),
                                            QCoreApplication::applicationDirPath(),
                                            ArchivDlgText("Архив расценок (*.spa)"));
    };
    AskOpenFiles = [](QWidget *w) {
        return QFileDialog::getOpenFileNames(w, ArchivDlgText("Выберите файл архива"),
                                             QCoreApplication::applicationDirPath(),
                                             ArchivDlgText("Архив расценок (*.spa)"));
    };
    BuildLayout();
    const bool save = FMode == 0 || FMode == 2;
    setWindowTitle(save ? ArchivDlgText("Создание архива") : ArchivDlgText("Восстановление из архива"));
    pnProgress->setVisible(FMode >= 2);
    pnInfo->setVisible(false);
    if (FMode == 0) {
        pnOptions->setVisible(true);
        btnMore->setVisible(false);
    } else if (FMode == 1) {
        pnOptions->setVisible(false);
        btnMore->setVisible(true);
    } else {
        pnOptions->setVisible(false);
        pnPath->setVisible(false);
        pnButtons->setVisible(false);
    }
}

TfmBaseArchive::~TfmBaseArchive() = default;

void TfmBaseArchive::BuildLayout()
{
    auto *root = new QVBoxLayout(this);

    pnProgress = ArchivDlgPanel(this, "pnProgress");
    auto *pl = new QVBoxLayout(pnProgress);
    lbBlock = ArchivDlgNamed(new QLabel(pnProgress), "lbBlock");
    lbItem = ArchivDlgNamed(new QLabel(pnProgress), "lbItem");
    pbProgress = ArchivDlgNamed(new QProgressBar(pnProgress), "pbProgress");
    lbTimeLeft = ArchivDlgNamed(new QLabel(ArchivDlgText("Осталось 0:00:00"), pnProgress), "lbTimeLeft");
    for (QWidget *w : {static_cast<QWidget *>(lbBlock), static_cast<QWidget *>(lbItem),
                       static_cast<QWidget *>(pbProgress), static_cast<QWidget *>(lbTimeLeft)})
        pl->addWidget(w);
    root->addWidget(pnProgress);

    pnOptions = ArchivDlgPanel(this, "pnOptions");
    auto *ol = new QVBoxLayout(pnOptions);
    pcOptions = ArchivDlgNamed(new QTabWidget(pnOptions), "pcOptions");
    memPrim = ArchivDlgNamed(new QPlainTextEdit(pcOptions), "memPrim");
    tvBooks = ArchivDlgNamed(new QTreeWidget(pcOptions), "tvBooks");
    tvBooks->setHeaderHidden(true);
    tvMessages = ArchivDlgNamed(new QTreeWidget(pcOptions), "tvMessages");
    tvMessages->setHeaderHidden(true);
    pcOptions->addTab(memPrim, ArchivDlgText("Примечание"));
    pcOptions->addTab(tvBooks, ArchivDlgText("Задание на архивацию"));
    pcOptions->addTab(tvMessages, ArchivDlgText("Сообщения"));
    connect(memPrim, &QPlainTextEdit::textChanged, this, [this] {
        const bool marked = !memPrim->toPlainText().trimmed().isEmpty();
        pcOptions->setTabIcon(0, marked ? style()->standardIcon(QStyle::SP_FileDialogDetailedView) : QIcon());
    });
    ol->addWidget(pcOptions);
    auto *group = ArchivDlgNamed(new QGroupBox(ArchivDlgText("Сохранить в архив"), pnOptions), "gbSave");
    auto *gl = new QHBoxLayout(group);
    chkTech = ArchivDlgNamed(new QCheckBox(ArchivDlgText("Технические части"), group), "chkTech");
    chkKoeff = ArchivDlgNamed(new QCheckBox(ArchivDlgText("Нормативные коэффициенты"), group), "chkKoeff");
    chkPopr = ArchivDlgNamed(new QCheckBox(ArchivDlgText("Поправки к сборникам"), group), "chkPopr");
    for (QCheckBox *c : {chkTech, chkKoeff, chkPopr})
        gl->addWidget(c);
    ol->addWidget(group);
    root->addWidget(pnOptions);

    pnPath = ArchivDlgPanel(this, "pnPath");
    auto *fl = new QVBoxLayout(pnPath);
    fl->addWidget(new QLabel(ArchivDlgText("Путь к архиву"), pnPath));
    lstFiles = ArchivDlgNamed(new QListWidget(pnPath), "lstFiles");
    fl->addWidget(lstFiles);
    auto *fb = new QHBoxLayout;
    auto *btnAdd = ArchivDlgNamed(new QPushButton(ArchivDlgText("Добавить"), pnPath), "btnAdd");
    auto *btnDel = ArchivDlgNamed(new QPushButton(ArchivDlgText("Удалить"), pnPath), "btnDel");
    fb->addWidget(btnAdd);
    fb->addWidget(btnDel);
    fb->addStretch();
    fl->addLayout(fb);
    root->addWidget(pnPath);
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        if (FMode == 0) {
            const QString file = AskSaveFile(this);
            if (!file.isEmpty())
                AddFile(file.endsWith(QStringLiteral(".spa"), Qt::CaseInsensitive) ? file : file + QStringLiteral(".spa"));
        } else {
            const QStringList files = AskOpenFiles(this);
            if (files.isEmpty())
                return;
            lstFiles->clear();
            for (const QString &f : files)
                AddFile(f);
            btnMore->setEnabled(true);
            FillFileInfo(lstFiles->item(0));
        }
    });
    connect(btnDel, &QPushButton::clicked, this, [this] { qDeleteAll(lstFiles->selectedItems()); });
    connect(lstFiles, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (FMode == 1 && !FInProgress)
            FillFileInfo(item);
    });

    pnInfo = ArchivDlgPanel(this, "pnInfo");
    auto *il = new QVBoxLayout(pnInfo);
    auto *infoTabs = ArchivDlgNamed(new QTabWidget(pnInfo), "pcInfo");
    memContents = ArchivDlgNamed(new QPlainTextEdit(infoTabs), "memContents");
    memInfoPrim = ArchivDlgNamed(new QPlainTextEdit(infoTabs), "memInfoPrim");
    memContents->setReadOnly(true);
    memInfoPrim->setReadOnly(true);
    infoTabs->addTab(memContents, ArchivDlgText("Состав архива"));
    infoTabs->addTab(memInfoPrim, ArchivDlgText("Примечания"));
    il->addWidget(infoTabs);
    root->addWidget(pnInfo);

    pnButtons = ArchivDlgPanel(this, "pnButtons");
    auto *bl = new QHBoxLayout(pnButtons);
    lbSize = ArchivDlgNamed(new QLabel(pnButtons), "lbSize");
    btnStop = ArchivDlgNamed(new QPushButton(ArchivDlgText("Стоп"), pnButtons), "btnStop");
    btnStart = ArchivDlgNamed(new QPushButton(ArchivDlgText("Старт"), pnButtons), "btnStart");
    btnExit = ArchivDlgNamed(new QPushButton(ArchivDlgText("Выход"), pnButtons), "btnExit");
    btnMore = ArchivDlgNamed(new QPushButton(ArchivDlgText("Дополнительно"), pnButtons), "btnMore");
    btnStop->setEnabled(false);
    btnMore->setEnabled(false);
    bl->addWidget(lbSize);
    bl->addStretch();
    for (QPushButton *b : {btnMore, btnStop, btnStart, btnExit})
        bl->addWidget(b);
    root->addWidget(pnButtons);
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(btnMore, &QPushButton::clicked, this, [this] { pnInfo->setVisible(!pnInfo->isVisible()); });
}

void TfmBaseArchive::SetArchiveStream(TMemoryStream *stream)
{
    FArchiveStream = stream;
    if (stream)
        stream->Rewind();
}

void TfmBaseArchive::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (FStarted)
        return;
    FStarted = true;
    if (FMode <= 1) {
        pnProgress->setVisible(false);
        btnStop->setEnabled(false);
        if (FMode == 0)
            LoadBookTree();
    } else {
        QTimer::singleShot(0, this, [this] { btnStartClick(); });
    }
}

void TfmBaseArchive::closeEvent(QCloseEvent *event)
{
    if (FInProgress)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TfmBaseArchive::reject()
{
    if (!FInProgress)
        QDialog::reject();
}

void TfmBaseArchive::LoadBookTree()
{
    tvBooks->clear();
    if (!FDb || !FDb->Connected())
        return;
    TIBSQL q(*FDb);
    TIBSQL books(*FDb);
    q.SetSQL(QStringLiteral("select TPBOOK, NAME from LISTBOOK order by TPBOOK"));
    books.SetSQL(QStringLiteral("select OBOSNOV, NAMERU from BOOK where TPBOOK = :T order by TPBOOK, OBOSNOV"));
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        auto *family = new QTreeWidgetItem(tvBooks, {q.Fields(1).AsString().trimmed()});
        family->setFlags(family->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        family->setCheckState(0, Qt::Unchecked);
        books.ParamByName(QStringLiteral("T")).SetInteger(q.Fields(0).AsInteger());
        books.ExecQuery();
        for (; !books.Eof(); books.Next()) {
            const QString code = TObosnovVEZ::MakeShortObosnov(books.Fields(0).AsString(), QStringLiteral("-")).trimmed();
            auto *book = new QTreeWidgetItem(family, {code + QStringLiteral(". ") + books.Fields(1).AsString()});
            book->setFlags(book->flags() | Qt::ItemIsUserCheckable);
            book->setCheckState(0, Qt::Unchecked);
        }
        books.Close();
    }
    q.Close();
    q.Transaction().CommitRetaining();
}

void TfmBaseArchive::AddFile(const QString &fileName)
{
    auto *item = new QListWidgetItem(QDir::toNativeSeparators(fileName));
    item->setData(Qt::UserRole, fileName);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const QSignalBlocker quiet(lstFiles);
    item->setCheckState(Qt::Checked);
    lstFiles->addItem(item);
    for (int i = 0; i < lstFiles->count(); ++i)
        lstFiles->item(i)->setCheckState(Qt::Checked);
}

void TfmBaseArchive::FillFileInfo(QListWidgetItem *item)
{
    if (!item)
        return;
    TArchivBase a;
    a.Prim.clear();
    a.wl.clear();
    QString error;
    try {
        TMemoryStream s;
        s.LoadFromFile(item->data(Qt::UserRole).toString());
        a.LoadArchiveHeader(s, error);
    } catch (const std::exception &) {
        QVMessageBox(ArchivDlgText("Ошибка при чтении файла архива!"), ProgramName, MB_ICONERROR);
        return;
    }
    // A refused header shows what was read before the refusal.
    memInfoPrim->setPlainText(a.Prim);
    memContents->setPlainText(a.wl.join(u'\n'));
}

void TfmBaseArchive::AddMessage(const QString &text, const QString &detail)
{
    auto *item = new QTreeWidgetItem(tvMessages, {text});
    if (!detail.isEmpty())
        new QTreeWidgetItem(item, {detail});
    item->setExpanded(true);
}

void TfmBaseArchive::RestoreFailed(const QString &file, const QString &why)
{
    const QString name = file.isEmpty() ? QString() : QDir::toNativeSeparators(file);
    const QString text = name.isEmpty() ? why : name + QLatin1Char('\n') + why;
    if (LogFile)
        LogFile->Write(QStringLiteral("TfmBaseArchive restore: ") + text);
    AddMessage(why, name);
    FFailure = why;
    if (!FFailureToCaller)
        QVMessageBox(text, ProgramName, MB_ICONERROR);
}

void TfmBaseArchive::Progress(const QString &block, const QString &item, int maximum, double timeLeft, int position)
{
    lbBlock->setText(block);
    lbItem->setText(item);
    pbProgress->setMaximum(std::max(maximum, 0));
    pbProgress->setValue(std::clamp(position, 0, std::max(maximum, 0)));
    const QString left = ArchivDlgTime(timeLeft);
    lbTimeLeft->setText(left == u"0:00:00" ? QString() : ArchivDlgText("Осталось: ") + left);
    QCoreApplication::processEvents();
}

void TfmBaseArchive::ShowProgressPanel(bool on) { pnProgress->setVisible(on); }

QString TfmBaseArchive::WorkListFromTree()
{
    QStringList books;
    for (int f = 0; f < tvBooks->topLevelItemCount(); ++f) {
        QTreeWidgetItem *family = tvBooks->topLevelItem(f);
        for (int b = 0; b < family->childCount(); ++b) {
            QTreeWidgetItem *book = family->child(b);
            if (book->checkState(0) != Qt::Checked)
                continue;
            const QString text = book->text(0);
            const QString full = TObosnovVEZ::MakeFullObosnov(text.left(text.indexOf(u'.')));
            if (!full.isEmpty() && TObosnovVEZ::CheckObosnov(full)) {
                books << TObosnovVEZ::GetBook(full);
            } else {
                if (!FBadCodeGroup) {
                    FBadCodeGroup = new QTreeWidgetItem(tvMessages, {ArchivDlgText("Ошибка в обосновании сборника")});
                    FBadCodeGroup->setExpanded(true);
                }
                new QTreeWidgetItem(FBadCodeGroup, {text});
            }
        }
    }
    return books.join(u'\n');
}

void TfmBaseArchive::btnStopClick()
{
    // Clicked while the save lets the window's events through: the save
    // waits for the answer, and a Yes ends it at its next item.
    if (!arh || !FInProgress)
        return;
    const int answer = QVMessageBox(ArchivDlgText("Вы действительно хотите прервать операцию?"), ProgramName,
                                    MB_YESNO | MB_ICONQUESTION);
    if (arh && answer == IDYES)
        arh->Stop.Request();
}

void TfmBaseArchive::btnStartClick()
{
    if (FInProgress)
        return;
    if (FMode <= 1) {
        for (int i = 0; i < lstFiles->count(); ++i) {
            QListWidgetItem *item = lstFiles->item(i);
            const QString file = item->data(Qt::UserRole).toString();
            if (!QFileInfo(file).absoluteDir().exists()) {
                AddMessage(ArchivDlgText("//Ошибка в имени файла архива!"), QDir::toNativeSeparators(file));
                const QSignalBlocker quiet(lstFiles);
                item->setCheckState(Qt::Unchecked);
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
            }
        }
    }
    FInProgress = true;
    FSucceeded = false;
    if (FMode == 0 || FMode == 2)
        RunSave();
    else
        RunRestore();
}

void TfmBaseArchive::RunSave()
{
    arh = std::make_unique<TArchivBase>();
    TMemoryStream stream;
    ShowProgressPanel(true);
    btnStop->setEnabled(FMode == 0);
    btnStart->setEnabled(false);
    btnExit->setEnabled(false);
    QString workList;
    if (FMode == 2) {
        workList = FstlBooksList.join(u'\n');
        arh->IsSaveRasc = fl_SaveRasc;
        arh->IsSaveTech = fl_SaveTech;
        arh->IsSaveKoeffs = fl_SaveKoef;
        arh->IsSavePopr = fl_SavePopr;
        arh->IsSaveRascOnly = fl_SaveRascOnly;
        arh->IsDeleteBook = fl_DeleteBook;
    } else {
        workList = WorkListFromTree();
        arh->Prim = memPrim->toPlainText();
        arh->IsSavePopr = chkPopr->isChecked() ? 1 : 0;
        arh->IsSaveKoeffs = chkKoeff->isChecked();
        arh->IsSaveTech = chkTech->isChecked();
        arh->IsSaveRasc = true;
        if (chkTech->isChecked())
            arh->wl << ArchivDlgText("Технические части по сборникам");
        if (chkKoeff->isChecked())
            arh->wl << ArchivDlgText("Нормативные коэффициенты");
        if (chkPopr->isChecked())
            arh->wl << ArchivDlgText("Поправочные коэффициенты по сборникам");
    }
    if (!workList.isEmpty())
        arh->wl << workList.split(u'\n');
    bool ok = false;
    bool stopped = false;
    try {
        if (!FDb)
            throw std::runtime_error("no normative database");
        TIBSQL q(*FDb);
        QString error;
        arh->SaveArchive(workList, q, error,
                         [this](const QString &b, const QString &i, int m, double t, int p) { Progress(b, i, m, t, p); },
                         stream);
        q.Transaction().CommitRetaining();
        ok = true;
    } catch (const EJobStopped &) {
        stopped = true;
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("TfmBaseArchive save: ") + ArchivDlgError(e));
        QVMessageBox(ArchivDlgError(e), ProgramName, MB_ICONERROR);
    }
    arh->Clear();
    if (FMode == 0)
        ShowProgressPanel(false);
    if (stopped) {
        // Nothing of a stopped archive is kept.
        QVMessageBox(TJobStop::ProgramEnding() ? arh->Stop.Reason()
                                               : ArchivDlgText("Архивация была прервана пользователем!"),
                     ProgramName, MB_ICONINFORMATION);
    } else if (ok && FMode == 0) {
        // The archive is written whole or not at all: an earlier file of
        // that name stays as it was when the write fails.
        const QString file = lstFiles->count() > 0 ? lstFiles->item(0)->data(Qt::UserRole).toString() : QString();
        QString error;
        if (file.isEmpty() || !SaveUserFile(file, stream.Bytes(), error)) {
            QString text = ArchivDlgText("Ошибка при создании файла архива!");
            if (!error.isEmpty()) {
                LogFile->Write(QStringLiteral("TfmBaseArchive save: ") + error);
                text += QLatin1Char('\n') + error;
            }
            QVMessageBox(text, ProgramName, MB_ICONERROR);
            ok = false;
        }
    } else if (ok && FArchiveStream) {
        FArchiveStream->SetBytes(stream.Bytes());
    }
    lbSize->setText(QString::number(stream.Size() / 1024) + QStringLiteral(" Kbyte"));
    arh.reset();
    FSucceeded = ok;
    if (FMode == 0) {
        btnStart->setEnabled(true);
        btnExit->setEnabled(true);
        btnStop->setEnabled(false);
    }
    FInProgress = false;
    fl_Finished = true;
    if (FMode == 0 && ok)
        QVMessageBox(ArchivDlgText("Архив создан успешно!"), ProgramName, MB_ICONINFORMATION);
    Finish();
}

void TfmBaseArchive::RunRestore()
{
    ShowProgressPanel(true);
    btnStart->setEnabled(false);
    btnExit->setEnabled(false);
    struct TEntry {
        QListWidgetItem *Item;
        QString File;
    };
    std::vector<TEntry> entries;
    if (FMode == 1) {
        for (int i = 0; i < lstFiles->count(); ++i) {
            QListWidgetItem *item = lstFiles->item(i);
            if (item->checkState() == Qt::Checked && (item->flags() & Qt::ItemIsEnabled))
                entries.push_back({item, item->data(Qt::UserRole).toString()});
        }
    } else {
        entries.push_back({nullptr, QString()});
    }
    bool all = true;
    for (const TEntry &entry : entries) {
        arh = std::make_unique<TArchivBase>();
        TMemoryStream source;
        if (entry.Item) {
            try {
                source.LoadFromFile(entry.File);
            } catch (const std::exception &e) {
                // Not restored: said at once, as a file the restore refuses,
                // and the run does not end as a success.
                all = false;
                const QString name = QDir::toNativeSeparators(entry.File);
                AddMessage(ArchivDlgText("//Ошибка при чтении файла архива: ") + name, QString());
                if (LogFile)
                    LogFile->Write(QStringLiteral("TfmBaseArchive restore: ") + name + QStringLiteral(": ") +
                                   ArchivDlgError(e));
                FFailure = ArchivDlgText("Ошибка при чтении файла архива!");
                if (!FFailureToCaller)
                    QVMessageBox(FFailure + QLatin1Char('\n') + name + QLatin1Char('\n') + ArchivDlgError(e), ProgramName,
                                 MB_ICONERROR);
                const QSignalBlocker quiet(lstFiles);
                entry.Item->setCheckState(Qt::Unchecked);
                entry.Item->setFlags(entry.Item->flags() & ~Qt::ItemIsEnabled);
                arh.reset();
                continue;
            }
        } else if (FArchiveStream) {
            source.SetBytes(FArchiveStream->Bytes());
        }
        try {
            if (!FDb)
                throw std::runtime_error("no normative database");
            TIBSQL q(*FDb);
            QString error;
            arh->LoadArchive(
                q, source, error,
                [this](const QString &b, const QString &i, int m, double t, int p) { Progress(b, i, m, t, p); },
                FInto);
            if (!error.isEmpty()) {
                all = false;
                RestoreFailed(entry.File, error);
            }
        } catch (const std::exception &e) {
            // The archive's own transaction is rolled back: nothing of it
            // stays in the database.
            all = false;
            RestoreFailed(entry.File, ArchivDlgError(e));
        }
        const bool stopped = arh->Stop.Requested();
        arh.reset();
        if (entry.Item) {
            const QSignalBlocker quiet(lstFiles);
            entry.Item->setCheckState(Qt::Unchecked);
        }
        // The files after a stop stay as they are.
        if (stopped)
            break;
    }
    if (FMode == 1) {
        ShowProgressPanel(false);
        btnStart->setEnabled(true);
        btnExit->setEnabled(true);
        btnStop->setEnabled(false);
    }
    FInProgress = false;
    fl_Finished = true;
    FSucceeded = all;
    if (FMode == 1 && all)
        QVMessageBox(ArchivDlgText("Архив успешно восстановлен"), ProgramName, MB_ICONINFORMATION);
    Finish();
}

void TfmBaseArchive::Finish()
{
    if (FMode >= 2)
        QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); });
}

// ---------------------------------------------------------------------------

bool SaveArchive(const QStringList &books, TMemoryStream &target, bool saveRasc, int poprMode, bool saveTech,
                 bool saveKoef, bool rascOnly, bool deleteBook)
{
    TfmBaseArchive dlg(QApplication::activeWindow(), 2);
    dlg.SetArchiveStream(&target);
    dlg.SetBooksList(books);
    dlg.fl_SaveRasc = saveRasc && !rascOnly;
    dlg.fl_SaveTech = saveTech && !rascOnly;
    dlg.fl_SaveKoef = saveKoef && !rascOnly;
    dlg.fl_SavePopr = rascOnly ? 0 : poprMode;
    dlg.fl_SaveRascOnly = rascOnly;
    dlg.fl_DeleteBook = deleteBook;
    dlg.exec();
    target.Rewind();
    return dlg.Succeeded();
}

bool LoadArchive(TMemoryStream &source, QWidget *parentPanel, TIBTransaction *into, QString *failure)
{
    if (source.Size() == 0)
        return true;
    TfmBaseArchive dlg(parentPanel ? parentPanel : QApplication::activeWindow(), 3, into ? &into->Database() : nullptr);
    dlg.SetArchiveStream(&source);
    dlg.SetRestoreInto(into);
    dlg.SetFailureToCaller(failure != nullptr);
    if (parentPanel) {
        // Inside the panel, filling it, without a frame of its own.
        dlg.setWindowFlags(Qt::Widget);
        dlg.setGeometry(parentPanel->rect());
        QEventLoop loop;
        QObject::connect(&dlg, &QDialog::finished, &loop, &QEventLoop::quit);
        dlg.show();
        if (!dlg.Finished())
            loop.exec();
    } else {
        dlg.exec();
    }
    if (failure)
        *failure = dlg.Failure();
    return dlg.Succeeded();
}

void ShowBaseArchive(QWidget *owner, int mode)
{
    TfmBaseArchive dlg(owner, mode == 0 ? 0 : 1);
    dlg.exec();
}
