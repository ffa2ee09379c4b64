/*
 * Builds update packages and reopens them for editing. The window collects a header, SQL
 * statements for two databases and five lists of books or rates; btnCreateClick turns each list
 * into an archive stream and writes the package, and btnLoadClick reads one back into the same
 * widgets. Books travel as text: LoadBaseTree writes the code in front of the first dot of a node,
 * and UpgradeBookOfNode recovers it from there. The editing actions work on whatever list
 * CurrentList() finds from the open tabs, so tab order is part of the logic. A separate row of
 * buttons runs data tools through RunTool, independently of the package.
 */
#include "UfmUpgrageMake.h"

#include "IBDatabase.h"
#include "IBSQL.h"
#include "StrUtilsQV.h"
#include "Translation.h"
#include "UArchivBase.h"
#include "UClassBorvinaUpdate.h"
#include "UClassLogFile.h"
#include "UClassObosnovVEZ.h"
#include "UConstStr.h"
#include "Util.h"
#include "UdmData.h"
#include "UfmBaseArchive.h"
#include "IniFile.h"
#include "UParamsDef.h"
#include "UServiceFunction.h"
#include "UUpgradeTools.h"
#include "UserFile.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString MakeText(const char *text) { return Tr(QString::fromUtf8(text)); }

template <class T>
T *MakeNamed(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QListWidget *MakeList(QWidget *parent, const char *name)
{
    auto *list = MakeNamed(new QListWidget(parent), name);
    // Several rows can be selected at once, which lets one delete action remove them together.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    return list;
}

QStringList MakeListLines(const QListWidget *list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

void MakeSetLines(QListWidget *list, const QStringList &lines)
{
    list->clear();
    for (const QString &line : lines) {
        // Constructing the item with the list as parent already appends it. Editing has to be
        // enabled item by item, because list widget items are not editable by default.
        auto *item = new QListWidgetItem(line, list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

// The lines of a text file; false when it cannot be read.
bool MakeReadLines(const QString &fileName, QStringList &lines)
{
    QFile f(fileName);
    // Text mode turns CRLF into a plain line feed. The list is cleared only after the file has
    // opened, so a failed open leaves the caller's lines alone.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    lines.clear();
    QTextStream in(&f);
    while (!in.atEnd())
        lines << in.readLine();
    return true;
}

// The lines into a text file, whole or not at all; false with the file and
// the reason in error.
bool MakeWriteLines(const QString &fileName, const QStringList &lines, QString &error)
{
    QByteArray bytes;
    // Each line, the last included, ends in CRLF, which is added by hand because the bytes are
    // passed on ready-made.
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return SaveUserFile(fileName, bytes, error);
}

void MakeClearTicks(QTreeWidget *tree)
{
    // The iterator walks parents and children alike, so partly ticked top nodes are reset too.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        (*it)->setCheckState(0, Qt::Unchecked);
}

} // namespace

QString UpgradeBookOfNode(const QString &nodeText)
{
    // Takes the code in front of the first dot, so "1-2. Name" yields "1-2". A node without a dot,
    // or with nothing before it, gives an empty string, which callers treat as no book.
    const qsizetype dot = nodeText.indexOf(u'.');
    if (dot < 0)
        return QString();
    const QString code = nodeText.left(dot).trimmed();
    if (code.isEmpty())
        return QString();
    // The short code is expanded first and then checked; a code that cannot be expanded or fails
    // the check also counts as no book.
    const QString full = TObosnovVEZ::MakeFullObosnov(code);
    return full.isEmpty() || !TObosnovVEZ::CheckObosnov(full) ? QString() : TObosnovVEZ::GetBook(full);
}

QStringList SplitSqlScript(const QStringList &lines)
{
    // The lines are joined into one text, cleaned of double spaces and split again, so entries are
    // cut by the comma-text rules and not simply by the lines of the file.
    return CommaTextToList(DeleteDoubleSpace(ListToCommaText(lines)));
}

TfmUpgrageMake::TfmUpgrageMake(QWidget *owner, TIBDatabase *db)
    : QDialog(owner), FDb(db ? db : (dmData ? &dmData->DB : nullptr))
{
    setObjectName(QStringLiteral("fmUpgrageMake"));
    setWindowTitle(MakeText("Создание обновления"));
    // The widgets must exist before the window is shown, as showEvent fills the trees; the file
    // dialogs set below are not used until a button is clicked.
    BuildLayout();
    AskOpenFile = [](QWidget *owner, const QString &filter) {
        return QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
    };
    // Default place for the tools' data files: the "upgrade-tools" folder inside the user's
    // documents.
    const QString tools = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                              .filePath(QStringLiteral("upgrade-tools"));
    const TIniFile ini(ParamDef().IniFileName(), TIniCodec::Win1251);
    // Each path can be set in the UpgradeTools section of the settings file. Without a P72 entry,
    // for example, the path is "p72.xlsx" in the default folder.
    const auto setting = [&](const char *key, const char *file) {
        return ini.ReadString(QStringLiteral("UpgradeTools"), QString::fromLatin1(key),
                              QDir(tools).filePath(QString::fromLatin1(file)));
    };
    ToolFiles.VidRab = setting("VidRab", "vidrab.csv");
    ToolFiles.P72 = setting("P72", "p72.xlsx");
    ToolFiles.PoprCsv = setting("PoprCsv", "popr.csv");
    ToolFiles.IzkCsv = setting("IzkCsv", "izk.csv");
    ToolFiles.ConstrEl = setting("ConstrEl", "constrel.csv");
    ToolFiles.VidRabList = setting("VidRabList", "vidrab-list.csv");
    ToolFiles.VidRabBook = setting("VidRabBook", "vidrab.xlsx");
    ToolFiles.VidRabNew = setting("VidRabNew", "vidrab-new.csv");
    AskSaveFile = [](QWidget *owner, const QString &filter) {
        return QFileDialog::getSaveFileName(owner, QString(), QString(), filter);
    };
}

void TfmUpgrageMake::BuildLayout()
{
    auto *root = new QVBoxLayout(this);
    auto *header = new QFormLayout;
    e_Name = MakeNamed(new QLineEdit(this), "e_Name");
    dtp_Date = MakeNamed(new QDateEdit(this), "dtp_Date");
    dtp_Date->setCalendarPopup(true);
    dtp_Date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e_Guid = MakeNamed(new QLineEdit(this), "e_Guid");
    auto *guidRow = new QHBoxLayout;
    auto *guidButton = MakeNamed(new QToolButton(this), "btnGuid");
    guidButton->setText(QStringLiteral("…"));
    guidRow->addWidget(e_Guid, 1);
    guidRow->addWidget(guidButton);
    e_ver = MakeNamed(new QLineEdit(this), "e_ver");
    e_file = MakeNamed(new QLineEdit(this), "e_file");
    auto *fileRow = new QHBoxLayout;
    auto *fileButton = MakeNamed(new QToolButton(this), "btnFile");
    fileButton->setText(QStringLiteral("…"));
    fileRow->addWidget(e_file, 1);
    fileRow->addWidget(fileButton);
    mem_Discr = MakeNamed(new QPlainTextEdit(this), "mem_Discr");
    mem_Discr->setMaximumHeight(90);
    header->addRow(MakeText("Наименование"), e_Name);
    header->addRow(MakeText("Дата"), dtp_Date);
    header->addRow(QStringLiteral("GUID"), guidRow);
    header->addRow(MakeText("Версия"), e_ver);
    header->addRow(MakeText("Описание"), mem_Discr);
    header->addRow(MakeText("Файл"), fileRow);
    root->addLayout(header);

    pcMain = MakeNamed(new QTabWidget(this), "pcMain");
    // The order of these tabs matters: CurrentList() takes index 0 for the SQL page and 1 for the
    // books page, and finds no list on the log page.
    pcMain->addTab(BuildSqlPage(), MakeText("SQL Запросы"));
    pcMain->addTab(BuildBooksPage(), MakeText("Сборники"));
    MMLog = MakeNamed(new QPlainTextEdit(this), "MMLog");
    MMLog->setReadOnly(true);
    pcMain->addTab(MMLog, MakeText("Лог"));
    root->addWidget(pcMain, 1);
    root->addWidget(BuildToolsRow());

    auto *buttons = new QHBoxLayout;
    lb_stat = MakeNamed(new QLabel(this), "lb_stat");
    auto *btnCreate = MakeNamed(new QPushButton(MakeText("Создать"), this), "btnCreate");
    auto *btnLoad = MakeNamed(new QPushButton(MakeText("Загрузить"), this), "btnLoad");
    auto *btnClear = MakeNamed(new QPushButton(MakeText("Очистить"), this), "btnClear");
    auto *btnCloseWindow = MakeNamed(new QPushButton(MakeText("Закрыть"), this), "RzBitBtn1");
    buttons->addWidget(lb_stat, 1);
    buttons->addWidget(btnCreate);
    buttons->addWidget(btnLoad);
    buttons->addWidget(btnClear);
    buttons->addWidget(btnCloseWindow);
    root->addLayout(buttons);
    resize(820, 680);

    connect(guidButton, &QToolButton::clicked, this, [this] { e_Guid->setText(GetNewId()); });
    // Choosing a file loads it straight away; a cancelled dialog leaves the file name and the
    // window as they were.
    connect(fileButton, &QToolButton::clicked, this, [this] {
        const QString file = AskOpenFile(this, MakeText("Обновление") + QStringLiteral(" (*.xml)"));
        if (file.isEmpty())
            return;
        e_file->setText(file);
        btnLoadClick();
    });
    connect(btnCreate, &QPushButton::clicked, this, [this] { btnCreateClick(); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(btnCloseWindow, &QPushButton::clicked, this, [this] { reject(); });
}

QWidget *TfmUpgrageMake::BuildSqlPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    // Makes one button of the bar and connects it; the slot parameter is generic, so each lambda
    // can be passed directly.
    const auto button = [&](const char *caption, const char *name, auto slot) {
        auto *b = MakeNamed(new QPushButton(MakeText(caption), page), name);
        bar->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    button("Добавить", "actSQLAdd", [this] { actSQLAddExecute(); });
    button("Удалить", "actSQLDel", [this] { actSQLDelExecute(); });
    button("Вверх", "actSQLUp", [this] { actSQLUpExecute(); });
    button("Вниз", "actSQLDown", [this] { actSQLDownExecute(); });
    bar->addStretch();
    const QString scriptFilter = MakeText("Скрипт SQL запросов") + QStringLiteral(" (*.sql);;") +
                                 MakeText("Список расценок") + QStringLiteral(" (*.txt);;") +
                                 MakeText("Все файлы") + QStringLiteral(" (*)");
    button("Сохранить", "btnSQLSave", [this, scriptFilter] {
        const QString file = AskSaveFile(this, scriptFilter);
        if (!file.isEmpty())
            SaveSqlScript(file);
    });
    // This button adds the file's statements after those already in the list, while the next one
    // replaces them.
    button("Загрузить", "btnSQLLoad", [this, scriptFilter] {
        const QString file = AskOpenFile(this, scriptFilter);
        if (!file.isEmpty())
            LoadSqlScript(file, false);
    });
    button("Открыть новый", "actSQLLoad_Open", [this, scriptFilter] {
        const QString file = AskOpenFile(this, scriptFilter);
        if (!file.isEmpty())
            LoadSqlScript(file, true);
    });
    layout->addLayout(bar);
    // Index 0 is the normative database and index 1 the user one; CurrentList, SaveSqlScript and
    // LoadSqlScript pick their list by this index.
    pcSql = MakeNamed(new QTabWidget(page), "pcSql");
    lbox_SQL = MakeList(pcSql, "lbox_SQL");
    lbox_SQLProj = MakeList(pcSql, "lbox_SQLProj");
    pcSql->addTab(lbox_SQL, MakeText("Нормативная база"));
    pcSql->addTab(lbox_SQLProj, MakeText("Пользовательская база"));
    layout->addWidget(pcSql, 1);
    return page;
}

QWidget *TfmUpgrageMake::BuildBooksPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    chbox_koef = MakeNamed(new QCheckBox(MakeText("Коэфф"), page), "chbox_koef");
    chbox_koef->setToolTip(MakeText("Сохранить нормативные коэффициенты"));
    layout->addWidget(chbox_koef);
    pcBooks = MakeNamed(new QTabWidget(page), "pcBooks");
    // The tree is taken as a reference to the member pointer, so the helper both builds the page
    // and sets the field that the rest of the class uses.
    const auto treePage = [&](QTreeWidget *&tree, const char *name, const char *caption) {
        auto *p = new QWidget(pcBooks);
        auto *l = new QVBoxLayout(p);
        l->addWidget(new QLabel(MakeText(caption), p));
        tree = MakeNamed(new QTreeWidget(p), name);
        tree->setHeaderHidden(true);
        l->addWidget(tree, 1);
        return p;
    };
    pcBooks->addTab(treePage(cht_Base, "cht_Base", "Сохранение сборников с поправками но не включая технические части"),
                    MakeText("Сборники"));
    // A tab widget inside a tab: the corrections can be given by ticked books (index 0) or as a
    // typed list (index 1), and both are saved as separate sections.
    pcPopr = MakeNamed(new QTabWidget(pcBooks), "pcPopr");
    pcPopr->addTab(treePage(cht_popr, "cht_popr", "Сохранение поправок по указанным сборникам"),
                   MakeText("Поправки по сборникам"));
    auto *poprList = new QWidget(pcPopr);
    auto *pl = new QVBoxLayout(poprList);
    lbox_popr = MakeList(poprList, "lbox_popr");
    auto *btLoadPoprList = MakeNamed(new QPushButton(MakeText("Загрузить"), poprList), "btLoadPoprList");
    pl->addWidget(lbox_popr, 1);
    pl->addWidget(btLoadPoprList, 0, Qt::AlignRight);
    pcPopr->addTab(poprList, MakeText("Поправки списком"));
    pcBooks->addTab(pcPopr, MakeText("Поправки"));
    pcBooks->addTab(treePage(cht_tech, "cht_tech", "Сохранение технических частей по указанным сборникам"),
                    MakeText("Тех части"));
    auto *rates = new QWidget(pcBooks);
    auto *rl = new QVBoxLayout(rates);
    rl->addWidget(new QLabel(MakeText("Сохранение указанного списка расценок, без поправок, записей о книгах и таблицах"), rates));
    lbox_rasc = MakeList(rates, "lbox_rasc");
    rl->addWidget(lbox_rasc, 1);
    auto *rb = new QHBoxLayout;
    auto *actSaveList = MakeNamed(new QPushButton(MakeText("Сохранить"), rates), "actSaveList");
    auto *actLoadList = MakeNamed(new QPushButton(MakeText("Загрузить"), rates), "actLoadList");
    rb->addStretch();
    rb->addWidget(actSaveList);
    rb->addWidget(actLoadList);
    rl->addLayout(rb);
    // This is the fourth tab, index 3 in CurrentList(). Inserting a page before it means changing
    // the index there.
    pcBooks->addTab(rates, MakeText("Расценки"));
    layout->addWidget(pcBooks, 1);

    const QString listFilter = MakeText("Список расценок") + QStringLiteral(" (*.txt);;") + MakeText("Все файлы") +
                               QStringLiteral(" (*)");
    connect(actSaveList, &QPushButton::clicked, this, [this, listFilter] {
        const QString file = AskSaveFile(this, listFilter);
        if (!file.isEmpty())
            SaveLinesList(lbox_rasc, file);
    });
    connect(actLoadList, &QPushButton::clicked, this, [this, listFilter] {
        const QString file = AskOpenFile(this, listFilter);
        if (!file.isEmpty())
            LoadLinesList(lbox_rasc, file);
    });
    connect(btLoadPoprList, &QPushButton::clicked, this, [this, listFilter] {
        const QString file = AskOpenFile(this, listFilter);
        if (!file.isEmpty())
            LoadLinesList(lbox_popr, file);
    });
    // "+" and "-" in the lists of rates and corrections.
    for (QListWidget *list : {lbox_rasc, lbox_popr}) {
        // The widget context makes the key work only while the list itself has the focus, so a
        // plus or minus typed into an item's editor is entered as text.
        auto *plus = new QShortcut(QKeySequence(Qt::Key_Plus), list, nullptr, nullptr, Qt::WidgetShortcut);
        // Both lists share the handlers of the SQL page, which find the right list through
        // CurrentList().
        connect(plus, &QShortcut::activated, this, [this] { actSQLAddExecute(); });
        auto *minus = new QShortcut(QKeySequence(Qt::Key_Minus), list, nullptr, nullptr, Qt::WidgetShortcut);
        connect(minus, &QShortcut::activated, this, [this] { actSQLDelExecute(); });
    }
    return page;
}

QWidget *TfmUpgrageMake::BuildToolsRow()
{
    auto *row = MakeNamed(new QWidget(this), "pnTools");
    auto *layout = new QGridLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char *caption;
        const char *hint;
    } tools[] = {
        {"Виды работ", "Обновление видов работ (для версии 4-0-4)"},
        {"Список сборников", "Список сборников, где В=0"},
        {"П72", ""},
        {"Поправки", "Перенести наим. поправок из рус. в укр. для СОУ"},
        {"Изыскательские", "Изч"},
        {"СОУ", "Перегнать СОУ из видов в работ в конструктивные элементы "},
        {"Конструктивы", "Из файла в конструктивы"},
        {"Обновить конструктивы", "Из файла в конструктивы"},
        {"таб. П49-13", ""},
        {"Коэфф.", "Добавление индексных коэффициентов"},
        {"Список видов работ", "Из файла в список видов работ"},
        {"Виды работ из Excel", "Из файла в список видов работ"},
    };
    for (const auto &t : tools) {
        // The caption is kept untranslated as the tool's key, because RunTool compares it with the
        // same literals; only the text on the button is translated. Renaming a caption here means
        // changing the comparison there.
        const QString name = QString::fromUtf8(t.caption);
        auto *b = new QPushButton(MakeText(t.caption), row);
        // Read before the button is added, so it counts from 0. With six buttons in a row, index 7
        // lands in row 1, column 1.
        const int index = layout->count();
        b->setObjectName(QStringLiteral("btnTool_") + QString::number(index));
        if (*t.hint)
            b->setToolTip(MakeText(t.hint));
        layout->addWidget(b, index / 6, index % 6);
        connect(b, &QPushButton::clicked, this, [this, name] { RunTool(name); });
    }
    return row;
}

void TfmUpgrageMake::RunTool(const QString &name)
{
    // The tools use the data module's statement objects, not FDb, so nothing can run without the
    // module.
    if (!dmData)
        return;
    TIBSQL &sq = dmData->sqNdi;
    TIBSQL &sq1 = dmData->sqNdi2;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // At the end a text in failure suppresses the one in done, so a branch can set done without
    // knowing whether its tool will succeed.
    QString done;
    QString failure;
    try {
        // Two tools share this branch and differ in the source file, the target table and the list
        // reloaded afterwards.
        if (name == u"Виды работ" || name == u"Обновить конструктивы") {
            const bool vidrab = name == u"Виды работ";
            QStringList errors;
            LoadNamesFile(vidrab ? ToolFiles.VidRab : ToolFiles.ConstrEl, sq1,
                          vidrab ? TNamesTable::VidRab : TNamesTable::ConstElem, errors);
            // The names are reloaded even if some lines gave errors, so that lines which did go in
            // are picked up. The function may be unset, hence the test.
            const auto &reload = vidrab ? dmData->Links.LoadProcentNames : dmData->Links.LoadConstElNames;
            if (reload)
                reload();
            // Collected line errors become one message, one per line. Without errors only the work
            // kinds tool reports its end; the other finishes without a message.
            if (!errors.isEmpty())
                failure = errors.join(u'\n');
            else if (vidrab)
                done = MakeText("Обновление видов работ завершено");
        } else if (name == u"Список сборников") {
            ToolGeodesyRates(sq, sq1);
            done = MakeText("Формирование списка сборников завершено");
        } else if (name == u"П72") {
            const int rows = ToolP72(ToolFiles.P72, sq, sq1);
            done = MakeText("Формирование обновления завершено. Расценок ") + QString::number(rows);
        } else if (name == u"Поправки") {
            const int count = ToolCorrectionNames(sq, ToolFiles.PoprCsv);
            done = MakeText("Формирование списка поправок завершено i= ") + QString::number(count);
        } else if (name == u"СОУ") {
            ToolSouConstElements(sq, sq1);
            done = MakeText("Формирование списка сборников завершено");
        } else if (name == u"Конструктивы") {
            ToolClearConstRate(sq, sq1);
            done = MakeText("Формирование списка конструктивов завершено");
        } else if (name == u"таб. П49-13") {
            ToolP49Table13(sq, sq1);
            done = MakeText("Формирование списка сборников завершено");
        } else if (name == u"Коэфф.") {
            const int n = ToolCopyIndexKoeff(sq, sq1);
            done = MakeText("Скопировано индексных коэффициентов: ") + QString::number(n);
        } else if (name == u"Список видов работ") {
            ToolVidRabList(ToolFiles.VidRabList, ToolFiles.VidRabNew, sq, sq1);
            done = MakeText("Формирование списка видов проектных работ завершено");
        } else if (name == u"Виды работ из Excel") {
            QStringList refused;
            ToolVidRabWorkbook(ToolFiles.VidRabBook, ToolFiles.VidRabNew, sq, sq1, refused);
            // Refused ranges are shown one message at a time and do not count as a failure, so the
            // final message still follows.
            for (const QString &ranges : refused)
                QVMessageBox(MakeText("Неправильные диапазоны") + QLatin1Char('\n') + ranges, ProgramName, MB_ICONERROR);
            done = MakeText("Формирование списка видов работ завершено");
        } else if (name == u"Изыскательские") {
            // The text is set before the call, but an exception fills failure and the text is then
            // not shown.
            done = MakeText("Формирование списка расценок завершено");
            ToolSurveyRateNames(sq, ToolFiles.IzkCsv);
        }
    } catch (const EUpgradeTool &e) {
        // This exception brings its text as a QString; the general handler below has to decode
        // what() from UTF-8.
        failure = e.Message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Placed after the handlers, so the wait cursor is gone before a message appears, whether the
    // tool finished or threw one of the handled exceptions.
    QApplication::restoreOverrideCursor();
    if (!failure.isEmpty()) {
        // The same failure goes to the window's log page, to the log file with the tool's name,
        // and to the user.
        Log(failure);
        LogFile->Write(QStringLiteral("Update builder tool ") + name + QStringLiteral(": ") + failure);
        QVMessageBox(failure, ProgramName, MB_ICONERROR);
    }
    // The end is told only when the tool did its work: after an error the
    // error alone is (the survey list keeps the lines read before it).
    if (!done.isEmpty() && failure.isEmpty())
        QVMessageBox(done, ProgramName, MB_OK);
}

void TfmUpgrageMake::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once; without this guard, showing it again would rebuild the
    // trees and lose the ticks and the header.
    if (FShown)
        return;
    FShown = true;
    for (QTreeWidget *tree : {cht_Base, cht_popr, cht_tech})
        LoadBaseTree(tree);
    btnClearClick();
}

void TfmUpgrageMake::Log(const QString &line) { MMLog->appendPlainText(line); }

void TfmUpgrageMake::SetStatus(const QString &text)
{
    lb_stat->setText(text);
    // Archives and the package are written on this thread, so the label would not be repainted
    // before the work ends without this call.
    QApplication::processEvents();
}

void TfmUpgrageMake::LoadBaseTree(QTreeWidget *tree)
{
    tree->clear();
    // FDb is null when neither the caller nor the data module supplied a database. The tree then
    // stays empty and the reason goes to the log page.
    if (!FDb || !FDb->Connected()) {
        Log(MakeText("Немає обєкта БД."));
        return;
    }
    TIBSQL sqlListBook(*FDb);
    TIBSQL sqlBooks(*FDb);
    sqlListBook.SetSQL(QStringLiteral("select * from listbook order by tpbook"));
    sqlBooks.SetSQL(QStringLiteral("select * from book where tpbook = :tpbook order by tpbook,obosnov"));
    // One parameterised query serves all kinds of book: it is closed, given the next kind and run
    // again, so it must not be left open between calls.
    const auto addBooks = [&](QTreeWidgetItem *parent, int tpbook) {
        sqlBooks.Close();
        sqlBooks.ParamByName(QStringLiteral("tpbook")).SetInteger(tpbook);
        sqlBooks.ExecQuery();
        for (; !sqlBooks.Eof(); sqlBooks.Next()) {
            // The short code is followed by a dot and the name. UpgradeBookOfNode depends on this
            // layout, so a change here must be made there as well.
            const QString code =
                TObosnovVEZ::MakeShortObosnov(sqlBooks.FieldByName(QStringLiteral("OBOSNOV")).AsString(), QStringLiteral("-")).trimmed();
            auto *book = new QTreeWidgetItem(parent, {code + QStringLiteral(". ") +
                                                      sqlBooks.FieldByName(QStringLiteral("NAMERU")).AsString().trimmed()});
            book->setFlags(book->flags() | Qt::ItemIsUserCheckable);
            book->setCheckState(0, Qt::Unchecked);
        }
        sqlBooks.Close();
    };
    const auto addTop = [&](const QString &name) {
        auto *top = new QTreeWidgetItem(tree, {name});
        // With automatic tristate, ticking a top node ticks its books, and ticking some of the
        // books shows the top node as partly checked.
        top->setFlags(top->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        top->setCheckState(0, Qt::Unchecked);
        return top;
    };
    sqlListBook.ExecQuery();
    // The kinds are read to the end and their query is closed before the first book query runs, so
    // the two are not open together.
    QList<QPair<int, QString>> kinds;
    for (; !sqlListBook.Eof(); sqlListBook.Next())
        kinds.append({sqlListBook.FieldByName(QStringLiteral("TPBOOK")).AsInteger(),
                      sqlListBook.FieldByName(QStringLiteral("NAME")).AsString().trimmed()});
    sqlListBook.Close();
    for (const auto &kind : kinds)
        addBooks(addTop(kind.second), kind.first);
    // The service records have no entry in the kinds list; their books carry kind -1 and get a top
    // node of their own.
    addBooks(addTop(MakeText("СЛУЖЕБНЫЕ ЗАПИСИ")), -1);
    // Ends the reading with a commit that keeps the transaction usable for later statements.
    sqlListBook.Transaction().CommitRetaining();
}

void TfmUpgrageMake::btnClearClick()
{
    e_Name->clear();
    e_Guid->clear();
    lbox_SQL->clear();
    mem_Discr->clear();
    // Version and date return to useful defaults, the program's update version and today, instead
    // of going blank.
    e_ver->setText(UpdateProgramVersion);
    dtp_Date->setDate(QDate::currentDate());
}

QStringList TfmUpgrageMake::GetBooksList(QTreeWidget *tree) const
{
    QStringList books;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        for (int j = 0; j < top->childCount(); ++j) {
            QTreeWidgetItem *node = top->child(j);
            // Only the books themselves are looked at. If a top node has three books and two are
            // ticked, the result holds two codes and the partly checked parent adds nothing.
            if (node->checkState(0) != Qt::Checked)
                continue;
            // A ticked node whose text gives no valid book code is skipped without a message.
            const QString book = UpgradeBookOfNode(node->text(0));
            if (!book.isEmpty())
                books << book;
        }
    }
    return books;
}

void TfmUpgrageMake::btnCreateClick()
{
    // Checked before anything is built, because a package without an identifier is refused.
    if (e_Guid->text().trimmed().isEmpty()) {
        QVMessageBox(MakeText("Не установлен GUID"), ProgramName, MB_OK);
        return;
    }
    TBorvinaUpdate u;
    u.ver = e_ver->text().trimmed();
    u.Name = e_Name->text();
    // The description may have several lines, but the header keeps one string, so the lines are
    // packed as comma text; btnLoadClick unpacks them the same way.
    u.Discr = ListToCommaText(mem_Discr->toPlainText().split(u'\n'));
    u.dat = QDateTime(dtp_Date->date(), QTime(0, 0));
    u.Guid = e_Guid->text().trimmed();
    u.stlSQLBase = MakeListLines(lbox_SQL);
    u.stlSQLProj = MakeListLines(lbox_SQLProj);
    // One row describes one archive of the package: its target stream, the books or rates to save,
    // and the switches for SaveArchive.
    struct TSection {
        TMemoryStream *Stream;
        QStringList Work;
        bool Rasc, Delete, Koef, Tech, RascOnly;
        int Popr;
    };
    // The initialisers follow the field order Rasc, Delete, Koef, Tech, RascOnly, Popr, which is
    // not the argument order of SaveArchive. The flags are plain bools, so a swapped pair would
    // compile unnoticed.
    const TSection sections[] = {
        {&u.memData, GetBooksList(cht_Base), true, true, chbox_koef->isChecked(), false, false, 1},
        {&u.memDataPopr, GetBooksList(cht_popr), false, false, false, false, false, 1},
        {&u.memDataPoprList, MakeListLines(lbox_popr), false, false, false, false, false, 2},
        {&u.memDataTech, GetBooksList(cht_tech), false, false, false, true, false, 0},
        {&u.memRascOnly, MakeListLines(lbox_rasc), false, false, false, false, true, 0},
    };
    for (const TSection &s : sections) {
        // An archive that was not written whole makes no package.
        if (!SaveArchive(s.Work, *s.Stream, s.Rasc, s.Popr, s.Tech, s.Koef, s.RascOnly, s.Delete)) {
            // Leaving here means SaveHeader is not reached, so the target file is not touched by
            // this attempt.
            Log(MakeText("Формирование обновления прервано"));
            return;
        }
    }
    SetStatus(MakeText("Запись в файл, ожидайте"));
    try {
        // The streams live inside u, so the header call comes only after the five archives are in
        // them.
        u.SaveHeader(e_file->text());
    } catch (const std::exception &e) {
        SetStatus(QString());
        LogFile->Write(QStringLiteral("Update package not written: ") + QString::fromUtf8(e.what()));
        QVMessageBox(QString::fromUtf8(e.what()), ProgramName, MB_ICONERROR);
        return;
    }
    SetStatus(QString());
    QVMessageBox(MakeText("Формирование обновления завершено!"), ProgramName, MB_ICONINFORMATION);
}

void TfmUpgrageMake::btnLoadClick()
{
    // Everything is read first: a package that fails leaves the window as
    // it was.
    TBorvinaUpdate u;
    bool loaded = false;
    try {
        // A package can fail in two ways, by a false result or by a structure exception. Both end
        // in the same message, but only the exception has a reason to log.
        loaded = u.LoadHeader(e_file->text(), false);
    } catch (const EUpdateStructure &e) {
        LogFile->Write(QStringLiteral("Update package not loaded: ") + e.Reason());
    }
    if (!loaded) {
        QVMessageBox(MakeText("Возможно в архиве есть ошибка"), ProgramName, MB_ICONERROR);
        return;
    }
    // The order must match the uses of work[] below: books, corrections by book, corrections list,
    // technical parts, rates.
    TMemoryStream *streams[5] = {&u.memData, &u.memDataPopr, &u.memDataPoprList, &u.memDataTech, &u.memRascOnly};
    QStringList work[5];
    for (int i = 0; i < 5; ++i) {
        TArchivBase archive(UpdateProgramVersion);
        QString error;
        // The archive header is read from the start of the stream, wherever loading left its
        // position.
        streams[i]->Rewind();
        archive.LoadArchiveHeader(*streams[i], error);
        if (!error.isEmpty()) {
            QVMessageBox(error, ProgramName, MB_ICONERROR);
            // Returning from inside the loop is still harmless to the window, since no widget is
            // changed until the five headers have been read.
            return;
        }
        // An empty stream has no section, so its list stays empty and nothing is ticked or added
        // for it.
        if (streams[i]->Size() > 0)
            work[i] = archive.wl;
    }

    // From here on the window is changed. Old ticks go first, because tick() only sets marks and
    // would otherwise mix the package with the earlier choice.
    for (QTreeWidget *tree : {cht_Base, cht_popr, cht_tech})
        MakeClearTicks(tree);
    lbox_popr->clear();
    lbox_rasc->clear();
    e_Name->setText(u.Name);
    e_Guid->setText(u.Guid);
    e_ver->setText(u.ver);
    mem_Discr->setPlainText(CommaTextToList(u.Discr).join(u'\n'));
    dtp_Date->setDate(u.dat.date());
    MakeSetLines(lbox_SQL, u.stlSQLBase);
    MakeSetLines(lbox_SQLProj, u.stlSQLProj);
    // Entries that fail the code check are passed over, and so are books the tree does not
    // contain; neither produces a message.
    const auto tick = [](QTreeWidget *tree, const QStringList &entries) {
        for (const QString &entry : entries) {
            if (!TObosnovVEZ::CheckObosnov(entry))
                continue;
            const QString book = TObosnovVEZ::GetBook(TObosnovVEZ::MakeFullObosnov(entry));
            // Nodes without a parent are kinds, not books, so they are left out of the comparison.
            // The search stops at the first book that matches.
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->parent() && UpgradeBookOfNode((*it)->text(0)) == book) {
                    (*it)->setCheckState(0, Qt::Checked);
                    break;
                }
        }
    };
    tick(cht_Base, work[0]);
    tick(cht_popr, work[1]);
    // The list was emptied above, so the result is just the package's lines. MakeListLines returns
    // a copy, which is needed because MakeSetLines clears the widget before filling it.
    MakeSetLines(lbox_popr, MakeListLines(lbox_popr) + work[2]);
    tick(cht_tech, work[3]);
    MakeSetLines(lbox_rasc, MakeListLines(lbox_rasc) + work[4]);
}

QListWidget *TfmUpgrageMake::CurrentList() const
{
    // On the SQL page there is always a list: the inner tab decides between the normative and the
    // user database.
    if (pcMain->currentIndex() == 0)
        return pcSql->currentIndex() == 0 ? lbox_SQL : lbox_SQLProj;
    if (pcMain->currentIndex() == 1) {
        // Of the book pages, only the rates (index 3) and the typed corrections (index 1, inner
        // index 1) hold an editable list.
        if (pcBooks->currentIndex() == 3)
            return lbox_rasc;
        if (pcBooks->currentIndex() == 1 && pcPopr->currentIndex() == 1)
            return lbox_popr;
    }
    // The tree pages and the log have no list, so callers must test for null before using the
    // result.
    return nullptr;
}

void TfmUpgrageMake::actSQLAddExecute()
{
    QListWidget *list = CurrentList();
    if (!list)
        return;
    // The new row goes to the end of the list. It needs the editable flag before editItem is
    // called, or no editor would open.
    auto *item = new QListWidgetItem(QString(), list);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    list->setCurrentItem(item);
    list->editItem(item);
}

void TfmUpgrageMake::actSQLDelExecute()
{
    QListWidget *list = CurrentList();
    if (!list || list->selectedItems().isEmpty())
        return;
    // One question covers the whole selection, even if several rows are selected.
    if (QVMessageBox(MakeText("Вы действительно хотите удалить выбранную строку?"), ProgramName,
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Deleting a QListWidgetItem also removes it from its list. selectedItems() returns a separate
    // list of pointers, so the loop is not disturbed by the shrinking widget.
    qDeleteAll(list->selectedItems());
}

void TfmUpgrageMake::MoveCurrent(int delta)
{
    QListWidget *list = CurrentList();
    if (!list || !list->hasFocus())
        return;
    const int row = list->currentRow();
    const int to = row + delta;
    // With no current row, or at either end, nothing moves: row 0 moved up gives -1, and the last
    // of 5 rows moved down gives 5, which is the count.
    if (row < 0 || to < 0 || to >= list->count())
        return;
    // takeItem hands the item over without deleting it, and insertItem gives it back to the list.
    // The target needs no correction: moving row 2 down removes it first, the old row 3 becomes 2,
    // and inserting at 3 puts the item after it.
    QListWidgetItem *item = list->takeItem(row);
    list->insertItem(to, item);
    // The old selection is dropped, so that only the moved row is selected and a repeated move
    // continues with it.
    list->clearSelection();
    list->setCurrentItem(item);
}

void TfmUpgrageMake::actSQLUpExecute() { MoveCurrent(-1); }
void TfmUpgrageMake::actSQLDownExecute() { MoveCurrent(1); }

void TfmUpgrageMake::SaveSqlScript(const QString &fileName)
{
    QListWidget *list = pcSql->currentIndex() == 0 ? lbox_SQL : lbox_SQLProj;
    QStringList lines = MakeListLines(list);
    // The semicolon is added to the copied lines, so the statements in the window stay without it.
    for (QString &line : lines)
        line += u';';
    QString error;
    if (!MakeWriteLines(fileName, lines, error)) {
        LogFile->Write(error);
        QVMessageBox(error, ProgramName, MB_ICONERROR);
        return;
    }
    QVMessageBox(MakeText("Скрипт успешно сохранен"), ProgramName, MB_ICONINFORMATION);
}

void TfmUpgrageMake::LoadSqlScript(const QString &fileName, bool replace)
{
    QStringList lines;
    if (!MakeReadLines(fileName, lines)) {
        QVMessageBox(MakeText("Ошибка при чтении файла: ") + fileName, ProgramName, MB_ICONERROR);
        // A file that cannot be read leaves the list unchanged, as the widget is touched only
        // after the split.
        return;
    }
    QListWidget *list = pcSql->currentIndex() == 0 ? lbox_SQL : lbox_SQLProj;
    const QStringList statements = SplitSqlScript(lines);
    // When adding, the present lines are copied out first and the new statements follow them; the
    // widget is then refilled as a whole.
    MakeSetLines(list, (replace ? QStringList() : MakeListLines(list)) + statements);
}

void TfmUpgrageMake::SaveLinesList(QListWidget *list, const QString &fileName)
{
    QString error;
    // Success is silent here; only a failed write is logged and shown.
    if (!MakeWriteLines(fileName, MakeListLines(list), error)) {
        LogFile->Write(error);
        QVMessageBox(error, ProgramName, MB_ICONERROR);
    }
}

void TfmUpgrageMake::LoadLinesList(QListWidget *list, const QString &fileName)
{
    QStringList lines;
    if (!MakeReadLines(fileName, lines)) {
        QVMessageBox(MakeText("Ошибка при чтении файла: ") + fileName, ProgramName, MB_ICONERROR);
        return;
    }
    // The file's lines replace the list, and each becomes one entry exactly as read, without the
    // splitting used for SQL scripts.
    MakeSetLines(list, lines);
}

void ShowUpgrageMake(QWidget *owner)
{
    // No database is passed, so the window works on the data module's one, or on none if the
    // module does not exist.
    TfmUpgrageMake window(owner);
    window.exec();
}
