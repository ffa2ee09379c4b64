/*
 * Edits either the user's default settings (mode 0) or the print settings of one project (other
 * modes) in a dialog of pages. The constructor builds the pages and copies organisations and print
 * options; showEvent calls Reload, which fills the fields under fl_WindowLoading and ends with a
 * snapshot that Modified compares against. Some handlers write straight into the current user's
 * record, others only raise FModify marks. Apply gathers the fields, stores them and closes the
 * dialog; in mode 0 a failed save puts earlier values back and leaves it open. The entry functions
 * at the end run the form and report whether it was applied.
 */
#include "UfmParams.h"

#include "Translation.h"
#include "UClassCompany.h"
#include "UClassKoefficent.h"
#include "UClassLogFile.h"
#include "UClassNalog.h"
#include "UClassPayPF.h"
#include "UClassPrint.h"
#include "UClassTypeAndConst.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UDataServices.h"
#include "UKoeffBase.h"
#include "UPravaOfCurrentUser.h"
#include "UShellSlots.h"
#include "UdmData.h"
#include "UfmClassPayFSS.h"
#include "UtilWidgets.h"
#include "fmQVMessageBoxU.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

// One set of links serves all dialogs of the process. A link that is not set makes the helpers
// below fall back to the normative database.
TParamsNormLinks &NormLinks()
{
    static TParamsNormLinks links;
    return links;
}

// Empty until SetFolderPicker is called; BrowseFolder then opens the ordinary directory dialog.
std::function<QString(const QString &, const QString &)> &FolderPicker()
{
    static std::function<QString(const QString &, const QString &)> picker;
    return picker;
}

// A bound link wins over the database. With neither a link nor dmData the code is an empty string,
// not an error.
QString CurrentIndexFolderCode()
{
    if (NormLinks().IndexFolderCode)
        return NormLinks().IndexFolderCode();
    QString code;
    if (dmData)
        GetDefaultIndexKoefFolderCode(*dmData, code);
    return code;
}

QString CurrentIndexFolderName(int lang)
{
    if (NormLinks().IndexFolderName)
        return NormLinks().IndexFolderName(lang);
    QString name;
    if (dmData)
        GetDefaultIndexKoefFolderName(*dmData, lang, name);
    return name;
}

// Reading without a database gives an empty value, but writing throws, so that a choice is not
// dropped in silence.
void MakeDefaultIndexFolder(const QString &code)
{
    if (NormLinks().SetDefaultIndexFolder) {
        NormLinks().SetDefaultIndexFolder(code);
        return;
    }
    if (!dmData)
        throw std::runtime_error("the normative database is not connected");
    SetDefaultIndexGroup(code, dmData->sqNdi);
}

// Gives 1 for Ukrainian and 0 for every other language; the same numbers are used as FLang
// throughout the form.
int ParamsInterfaceLang() { return CurrentLanguage() == QLatin1String("uk") ? 1 : 0; }

QToolButton *SmallButton(QWidget *owner, const char *name, const QString &text)
{
    auto *b = new QToolButton(owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    return b;
}

QCheckBox *Box(QWidget *owner, const char *name, const QString &caption)
{
    auto *b = new QCheckBox(caption, owner);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The organisations of the settings, as the settings offer them.
void ReadOrganisations(IProjSettings *settings, TCompany &podr, TCompany &zak)
{
    // Null settings leave both companies as they were, which in the constructor means freshly
    // created ones.
    if (!settings)
        return;
    podr.Assign(settings->get_PodryadComp());
    zak.Assign(settings->get_ZakazComp());
}

// The settings must not be null here, unlike in ReadOrganisations; Apply checks FIProj before
// calling.
void WriteOrganisations(IProjSettings *settings, const TCompany &podr, const TCompany &zak)
{
    settings->set_PodryadComp(&podr);
    settings->set_ZakazComp(&zak);
}

} // namespace

void TfmParams::SetNormLinks(TParamsNormLinks links) { NormLinks() = std::move(links); }

void TfmParams::SetFolderPicker(std::function<QString(const QString &, const QString &)> picker)
{
    FolderPicker() = std::move(picker);
}

// --- Creation

TfmParams::TfmParams(QWidget *owner, int lang, int mode, IProjSettings *settings)
    : TGuardedDialog(owner), FZak(std::make_unique<TCompany>()), FPodr(std::make_unique<TCompany>()),
      FCollPrintOpt(std::make_unique<TCollPrintDoc>()),
      FKoefVZ(std::make_unique<TCollKoefficent>(QStringLiteral("К"))), FFSS(std::make_unique<TCollPayPF>()),
      FTypeOpen(mode), FLang(lang)
{
    setObjectName(QStringLiteral("fmParams"));
    setWindowTitle(Tr(QStringLiteral("Настройки")));
    InitPrinter();
    FIProj = settings;
    // FUser points at the shared record of the current user and is not a copy. What a handler
    // writes through it is seen by the rest of the program at once, before Apply.
    FUser = &CurUser();
    if (settings) {
        ReadOrganisations(settings, *FPodr, *FZak);
        if (settings->get_PrnOpt())
            FCollPrintOpt->Assign(*settings->get_PrnOpt());
    } else {
        // Without project settings the form starts from the program's default print options.
        FCollPrintOpt->Assign(PrintDocDefRef());
    }
    BuildFrame();
    BuildNavigation();
    TCloseRules rules;
    // These callbacks tell the close guard what counts as unsaved and how to save. Apply returns
    // false when the save is refused, so the guard can learn that the data is not stored.
    rules.Modified = [this] { return Modified(); };
    rules.Save = [this] { return Apply(); };
    CloseGuard().SetRules(std::move(rules));

    {
        // Filling the list is not the user's choice: its first item must not
        // become the user's method before the stored one is selected.
        const bool loading = fl_WindowLoading;
        fl_WindowLoading = true;
        cbTypeSmeta->clear();
        for (int i = 0; i < TypeSmetaCount; ++i)
            cbTypeSmeta->addItem(TypeSmetaNameArr[FLang == 1 ? 1 : 0][i], i);
        // The method is looked up by the number kept as item data, not by its position. An unknown
        // number gives -1 and leaves the list with nothing selected.
        cbTypeSmeta->setCurrentIndex(cbTypeSmeta->findData(int(FUser->TypeSmetaDefault)));
        fl_WindowLoading = loading;
    }

    // Mode 0 opens on the project defaults and offers the reset of the user; the other modes open
    // on the page setup, offer the print defaults instead and hide the choice of document kind.
    if (FTypeOpen == 0) {
        ShowPage(2, Tr(QStringLiteral("Параметры по умолчанию")));
        // Apply compares this code with the current default set to see whether the user chose
        // another one. It is needed in mode 0 alone, where Apply makes that comparison.
        FIndexKoefFolderCode = CurrentIndexFolderCode();
        edIndexKoef->setText(CurrentIndexFolderName(FLang));
        btnDefault->setVisible(false);
        btnReset->setVisible(true);
    } else {
        btnDefault->setVisible(true);
        btnReset->setVisible(false);
        cbTypeDoc->setEnabled(false);
        cbTypeDoc->setVisible(false);
        setWindowTitle(Tr(QStringLiteral("Настройки печати текущего проекта")));
        ShowPage(4, Tr(QStringLiteral("Параметры страницы")));
        if (FTypeOpen == 2)
            cbNalog->setEnabled(false);
    }
    // Signals sent while the controls were built and filled may have raised marks; they are
    // dropped here because the user has not touched anything yet.
    FModifyDopzat = false;
    FModifyProp = false;
    FModifyPrintOpt = false;
    // The language passed in served the construction. Later loads, such as the stages and tax
    // names, follow the interface language.
    FLang = ParamsInterfaceLang();
}

TfmParams::~TfmParams() = default;

void TfmParams::BuildFrame()
{
    resize(820, 620);
    nbNavigation = new QTreeWidget(this);
    nbNavigation->setObjectName(QStringLiteral("nbNavigation"));
    nbNavigation->setHeaderHidden(true);
    nbNavigation->setFixedWidth(220);
    pnCaption = new QLabel(this);
    pnCaption->setObjectName(QStringLiteral("pnCaption"));
    QFont captionFont = pnCaption->font();
    captionFont.setBold(true);
    captionFont.setPointSize(captionFont.pointSize() + 2);
    pnCaption->setFont(captionFont);
    pcPages = new QStackedWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    // Page n at index n - 1.
    pcPages->addWidget(BuildStartPage());
    pcPages->addWidget(BuildProjectPage());
    pcPages->addWidget(BuildSignaturesPage());
    pcPages->addWidget(BuildPageSetupPage());
    pcPages->addWidget(BuildFontsPage());
    pcPages->addWidget(BuildElementsPage());
    pcPages->addWidget(BuildFoldersPage());
    pcPages->addWidget(BuildPayrollPage());
    pcPages->addWidget(BuildViewPage());
    pcPages->addWidget(BuildDocFlowPage());

    btnReset = new QPushButton(Tr(QStringLiteral("Сбросить настройки пользователя")), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnDefault = new QPushButton(Tr(QStringLiteral("Установить по умолчанию")), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    btnApply = new QPushButton(Tr(QStringLiteral("Применить (F2)")), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnExit = new QPushButton(Tr(QStringLiteral("Выход (ESC)")), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // In a dialog a push button is auto-default, so Enter in a line edit could press one of these,
    // even the reset.
    for (QPushButton *b : {btnReset, btnDefault, btnApply, btnExit})
        b->setAutoDefault(false);
    connect(btnReset, &QPushButton::clicked, this, [this] { Reset(); });
    connect(btnDefault, &QPushButton::clicked, this, [this] { SetDefault(); });
    connect(btnApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // The shortcut clicks the button instead of calling Apply, so F2 does nothing while the button
    // is disabled.
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, btnApply, &QPushButton::click);

    auto *tools = new QHBoxLayout;
    tools->addWidget(btnReset);
    tools->addWidget(btnDefault);
    tools->addStretch();
    tools->addWidget(btnApply);
    tools->addWidget(btnExit);
    auto *right = new QVBoxLayout;
    right->addWidget(pnCaption);
    right->addWidget(pcPages, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(nbNavigation);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(body, 1);
}

void TfmParams::BuildNavigation()
{
    // The page number is the one ShowPage expects, counted from 1 in the order in which BuildFrame
    // adds the pages.
    struct TItem {
        const char *caption;
        int page;
    };
    struct TGroup {
        const char *caption;
        std::vector<TItem> items;
    };
    std::vector<TGroup> groups;
    // The print modes list just the four pages that concern printing. The signatures page is in
    // both trees, under the project group in mode 0 and under printing otherwise.
    if (FTypeOpen == 0) {
        groups = {{"Проект",
                   {{"Параметры по умолчанию", 2}, {"Вид", 9}, {"Отчисления ЕСВ на ОГСС", 8}, {"Подписи", 3}}},
                  {"Печать", {{"Параметры страницы", 4}, {"Шрифты", 5}, {"Отображение элементов", 6}}},
                  {"Приложение", {{"Запуск программы", 1}, {"Пути к файлам приложения", 7}, {"Документооборот", 10}}}};
    } else {
        groups = {{"Печать",
                   {{"Параметры страницы", 4}, {"Шрифты", 5}, {"Отображение элементов", 6}, {"Подписи", 3}}}};
    }
    for (const TGroup &g : groups) {
        auto *group = new QTreeWidgetItem(nbNavigation, {Tr(QString::fromUtf8(g.caption))});
        // Enabled but not selectable: a group is a heading and can't become the current item by a
        // click.
        group->setFlags(Qt::ItemIsEnabled);
        for (const TItem &i : g.items) {
            auto *item = new QTreeWidgetItem(group, {Tr(QString::fromUtf8(i.caption))});
            item->setData(0, Qt::UserRole, i.page);
        }
    }
    nbNavigation->expandAll();
    connect(nbNavigation, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // Group items carry no page number, so their data converts to 0 and a click on them leaves
        // the shown page alone.
        const int page = item->data(0, Qt::UserRole).toInt();
        if (page > 0)
            ShowPage(page, item->text(0));
    });
}

void TfmParams::ShowPage(int page, const QString &caption)
{
    pnCaption->setText(caption);
    // Pages count from 1 and the stack from 0: page 2, the project page, is at index 1. Adding a
    // page in the middle of BuildFrame shifts the numbers used in BuildNavigation and in the
    // constructor.
    pcPages->setCurrentIndex(page - 1);
}

QWidget *TfmParams::BuildStartPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsStart"));
    chOpenManagerProj = Box(page, "chOpenManagerProj", Tr(QStringLiteral("Открывать \"Список проектов\" после старта программы")));
    chLoadRssNews = Box(page, "chLoadRssNews", Tr(QStringLiteral("Загружать новости из Internet")));
    chShowStartScreen = Box(page, "chShowStartScreen", Tr(QStringLiteral("Отображать стартовый экран")));
    // Hidden, yet LoadProjectPage still fills it and Apply still reads it, so the stored value
    // passes through a save unchanged. The same goes for chEasyLogin below.
    chShowStartScreen->setVisible(false);
    chEasyLogin = Box(page, "chEasyLogin", Tr(QStringLiteral("Упрощенный вход в программу")));
    chEasyLogin->setVisible(false);
    auto *layout = new QVBoxLayout(page);
    for (QWidget *w : std::initializer_list<QWidget *>{chOpenManagerProj, chLoadRssNews, chShowStartScreen,
                                                       chEasyLogin})
        layout->addWidget(w);
    layout->addStretch();
    return page;
}

QWidget *TfmParams::BuildDocFlowPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsDocFlow"));
    gbVchasno = new QGroupBox(Tr(QStringLiteral("  Вчасно  ")), page);
    gbVchasno->setObjectName(QStringLiteral("gbVchasno"));
    edVchasnoToken = new QLineEdit(gbVchasno);
    edVchasnoToken->setObjectName(QStringLiteral("edVchasnoToken"));
    edVchasnoToken->setEchoMode(QLineEdit::Password);
    chShowToken = Box(gbVchasno, "chShowToken", Tr(QStringLiteral("Показать токен")));
    // Changes only how the token is displayed. Fields leaves this box out, so looking at the token
    // does not make the dialog modified.
    connect(chShowToken, &QCheckBox::toggled, this, [this](bool on) {
        edVchasnoToken->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    auto *vl = new QFormLayout(gbVchasno);
    vl->addRow(Tr(QStringLiteral("Токен:")), edVchasnoToken);
    vl->addRow(chShowToken);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(gbVchasno);
    layout->addStretch();
    return page;
}

QWidget *TfmParams::BuildProjectPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsProject"));
    // Builds the row for one organisation: a read-only name with a choose and a clear button. The
    // widgets are returned through the references to members, and company points to an object the
    // form owns, so it lives as long as the connections made here.
    auto orgRow = [&](QLineEdit *&field, QToolButton *&choose, QToolButton *&clear, const char *fieldName,
                      const char *chooseName, const char *clearName, TCompany *company) {
        field = new QLineEdit(page);
        field->setObjectName(QString::fromLatin1(fieldName));
        field->setReadOnly(true);
        choose = SmallButton(page, chooseName, QStringLiteral("..."));
        clear = SmallButton(page, clearName, QStringLiteral("X"));
        // The slot is tested when the page is built; binding it later does not enable the button
        // of a dialog that already exists.
        choose->setEnabled(bool(ShellSlots().ChooseOrganisation));
        // The handlers keep this copy of the pointer, since the reference parameter must not be
        // captured beyond the call.
        QLineEdit *f = field;
        connect(choose, &QToolButton::clicked, this, [this, f, company] {
            int chosen = 0;
            if (!ShellSlots().ChooseOrganisation(this, company->ID, chosen))
                return;
            try {
                if (!dmData)
                    throw std::runtime_error("the projects database is not connected");
                // The organisation is loaded into a temporary first. If the database is missing,
                // the load throws or nothing is found, the earlier organisation and its shown name
                // stay as they were.
                TCompany loaded;
                if (!loaded.LoadFromBase(chosen, dmData->sq))
                    return;
                company->Assign(&loaded);
            } catch (const std::exception &e) {
                QVMessageBox(QString::fromUtf8(e.what()), ProgramName, MB_OK | MB_ICONERROR);
                return;
            }
            f->setText(company->FullName);
            FModifyProp = true;
            // FOrgChanged makes Apply write the organisations back; without it they keep their
            // stored form, whatever the other fields say.
            FOrgChanged = true;
        });
        connect(clear, &QToolButton::clicked, this, [this, f, company] {
            f->clear();
            // Clearing counts as a choice: Apply then writes the empty company into the settings.
            company->Clear();
            FModifyProp = true;
            FOrgChanged = true;
        });
        auto *row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(choose);
        row->addWidget(clear);
        return row;
    };
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(Tr(QStringLiteral("Проектировщик")),
                 orgRow(edPodr, btnPodrChoose, btnPodrClear, "edPodr", "btnPodrChoose", "btnPodrClear", FPodr.get()));
    form->addRow(Tr(QStringLiteral("Заказчик")),
                 orgRow(edZak, btnZakChoose, btnZakClear, "edZak", "btnZakChoose", "btnZakClear", FZak.get()));
    cbStad = new QComboBox(page);
    cbStad->setObjectName(QStringLiteral("cbStad"));
    form->addRow(Tr(QStringLiteral("Стадия")), cbStad);
    edPrilog = new QLineEdit(page);
    edPrilog->setObjectName(QStringLiteral("edPrilog"));
    form->addRow(Tr(QStringLiteral("Приложение к")), edPrilog);
    cbLangPrn = new QComboBox(page);
    cbLangPrn->setObjectName(QStringLiteral("cbLangPrn"));
    cbLangPrn->addItem(Tr(QStringLiteral("Русский")), 0);
    cbLangPrn->addItem(Tr(QStringLiteral("Украинский")), 1);
    form->addRow(Tr(QStringLiteral("Язык печатных документов")), cbLangPrn);
    cbDigCount = new QComboBox(page);
    cbDigCount->setObjectName(QStringLiteral("cbDigCount"));
    // The item index is the number of digits itself, 0 to 4. LoadProjectPage and Apply rely on
    // this and work with the index directly.
    for (int i = 0; i <= 4; ++i)
        cbDigCount->addItem(QString::number(i), i);
    form->addRow(Tr(QStringLiteral("Кол-во знаков после запятой")), cbDigCount);
    cbNalog = new QComboBox(page);
    cbNalog->setObjectName(QStringLiteral("cbNalog"));
    form->addRow(Tr(QStringLiteral("Система налогообложения")), cbNalog);
    edIndexKoef = new QLineEdit(page);
    edIndexKoef->setObjectName(QStringLiteral("edIndexKoef"));
    edIndexKoef->setReadOnly(true);
    btnIndexKoef = SmallButton(page, "btnIndexKoef", QStringLiteral("..."));
    // The coefficients window is reached through the start-up's slot; until
    // it is bound the command is off.
    btnIndexKoef->setEnabled(bool(ShellSlots().OpenIndexKoefWindow));
    connect(btnIndexKoef, &QToolButton::clicked, this, [this] {
        // Besides the slot, the handler needs settings with a coefficient collection; without
        // either of them the click has no effect.
        if (!ShellSlots().OpenIndexKoefWindow || !FIProj || !FIProj->get_KoefVZ())
            return;
        // The window works on a copy, so cancelling it leaves the project's coefficients as they
        // were. An accepted choice goes into FIProj at once, while the folder code waits in
        // FIndexKoefFolderCode until Apply makes it the default.
        TCollKoefficent chosen(QStringLiteral("К"));
        chosen.AssignCopy(*FIProj->get_KoefVZ(), 0);
        QString code, name;
        if (!ShellSlots().OpenIndexKoefWindow(this, chosen, FLang, code, name))
            return;
        FIProj->set_KoefVZ(&chosen);
        edIndexKoef->setText(name);
        FIndexKoefFolderCode = code;
    });
    auto *indexRow = new QHBoxLayout;
    indexRow->addWidget(edIndexKoef, 1);
    indexRow->addWidget(btnIndexKoef);
    form->addRow(Tr(QStringLiteral("Индексные коэффициенты")), indexRow);
    cbTypeSmeta = new QComboBox(page);
    cbTypeSmeta->setObjectName(QStringLiteral("cbTypeSmeta"));
    form->addRow(Tr(QStringLiteral("Методика расчета")), cbTypeSmeta);
    chAutoSave = Box(page, "chAutoSave", Tr(QStringLiteral("Автосохранение проекта")));
    seAutoSaveInterval = new QSpinBox(page);
    seAutoSaveInterval->setObjectName(QStringLiteral("seAutoSaveInterval"));
    // The spin box limits what it is given: a stored interval of 90 is shown as 60, and Apply then
    // saves 60.
    seAutoSaveInterval->setRange(0, 60);
    seAutoSaveInterval->setValue(5);
    lbAutoSaveMin = new QLabel(Tr(QStringLiteral("мин.")), page);
    lbAutoSaveMin->setObjectName(QStringLiteral("lbAutoSaveMin"));
    auto *autoRow = new QHBoxLayout;
    autoRow->addWidget(chAutoSave);
    autoRow->addWidget(seAutoSaveInterval);
    autoRow->addWidget(lbAutoSaveMin);
    autoRow->addStretch();
    form->addRow(autoRow);

    gbNotNDS = new QGroupBox(Tr(QStringLiteral("Исключить из расчета НДС")), page);
    gbNotNDS->setObjectName(QStringLiteral("gbNotNDS"));
    gbNotNDS->setVisible(false);
    // The order of the captions is fixed by the flag numbers: LoadProjectPage and Apply map box i
    // to its flag by position, so a new caption can't simply be put in between.
    const char *ndsCaptions[7] = {"Смета по форме 2-П (проектные)", "Смета по форме 2-П (геология)",
                                  "Смета по форме 2-П (геодезия)",  "Смета по форме 3-П",
                                  "Смета от СМР",                   "Смета на обследование",
                                  "Смета на АСУТП"};
    auto *ndsLayout = new QVBoxLayout(gbNotNDS);
    for (int i = 0; i < 7; ++i) {
        chNotNDS[i] = Box(gbNotNDS, "", Tr(QString::fromUtf8(ndsCaptions[i])));
        chNotNDS[i]->setObjectName(QStringLiteral("chNotNDS%1").arg(i));
        ndsLayout->addWidget(chNotNDS[i]);
        // Reload sets these boxes from the settings too; the test keeps that from counting as the
        // user's change.
        connect(chNotNDS[i], &QCheckBox::toggled, this, [this] {
            if (!fl_WindowLoading)
                FModifyProp = true;
        });
    }
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(gbNotNDS);
    layout->addStretch();

    // Shared by the fields whose values are only read in Apply. It raises the mark and leaves the
    // settings alone.
    auto propChanged = [this] {
        if (!fl_WindowLoading)
            FModifyProp = true;
    };
    connect(cbStad, &QComboBox::currentIndexChanged, this, propChanged);
    // textEdited is sent for typing but not for setText, so loading the field does not get here.
    connect(edPrilog, &QLineEdit::textEdited, this, propChanged);
    connect(cbLangPrn, &QComboBox::currentIndexChanged, this, propChanged);
    connect(cbDigCount, &QComboBox::currentIndexChanged, this, propChanged);
    connect(cbNalog, &QComboBox::currentIndexChanged, this, propChanged);
    // Writes the method into the user's record right away and raises no mark; Modified notices the
    // change through Fields. Index -1 occurs while the list is cleared, and its empty data would
    // otherwise be stored as method 0.
    connect(cbTypeSmeta, &QComboBox::currentIndexChanged, this, [this] {
        if (fl_WindowLoading || cbTypeSmeta->currentIndex() < 0)
            return;
        FUser->TypeSmetaDefault = static_cast<uint8_t>(cbTypeSmeta->currentData().toInt());
    });
    // The interval follows the box even during loading, but the user's record and the mark change
    // only when the user toggles it.
    connect(chAutoSave, &QCheckBox::toggled, this, [this](bool on) {
        seAutoSaveInterval->setEnabled(on);
        lbAutoSaveMin->setEnabled(on);
        if (fl_WindowLoading)
            return;
        FUser->AutoSaveEnabled = on;
        FModifyProp = true;
    });
    return page;
}

QWidget *TfmParams::BuildViewPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsView"));
    auto *structure = new QGroupBox(Tr(QStringLiteral("Структура проекта")), page);
    chShowBandVidZatrat = Box(structure, "chShowBandVidZatrat", Tr(QStringLiteral("Отображать суммы по видам работ")));
    (new QVBoxLayout(structure))->addWidget(chShowBandVidZatrat);
    auto *window = new QGroupBox(Tr(QStringLiteral("Окно \"Борвина\"")), page);
    fl_ShowBasisSum = Box(window, "fl_ShowBasisSum", Tr(QStringLiteral("Отображать колонку \"Базис\"")));
    fl_ShowDopzat = Box(window, "fl_ShowDopzat", Tr(QStringLiteral("Отображать начисления по смете")));
    fl_IziskChapters = Box(window, "fl_IziskChapters",
                           Tr(QStringLiteral("Создавать разделы для изыскательских работ автоматически")));
    auto *wl = new QVBoxLayout(window);
    wl->addWidget(fl_ShowBasisSum);
    wl->addWidget(fl_ShowDopzat);
    wl->addWidget(fl_IziskChapters);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(structure);
    layout->addWidget(window);
    layout->addStretch();
    // A pointer to member lets one handler serve the four boxes. Each writes its flag into the
    // user's record at once, and FModifyProp records that something changed.
    auto bind = [this](QCheckBox *box, bool TUserParams::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (fl_WindowLoading)
                return;
            FUser->*field = on;
            FModifyProp = true;
        });
    };
    bind(chShowBandVidZatrat, &TUserParams::ShowBandVidZatrat);
    bind(fl_ShowBasisSum, &TUserParams::fl_ShowBasisSum);
    bind(fl_ShowDopzat, &TUserParams::fl_ShowDopzat);
    bind(fl_IziskChapters, &TUserParams::fl_IziskChapters);
    return page;
}

QWidget *TfmParams::BuildPayrollPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsFSS"));
    auto *label = new QLabel(Tr(QStringLiteral("Единый взнос на общеобязательное государственное социальное страхование")), page);
    label->setWordWrap(true);
    pnFSS = new QWidget(page);
    pnFSS->setObjectName(QStringLiteral("pnFSS"));
    // The layout starts empty; LoadPayrollPage puts a new contributions form into it at each
    // Reload in mode 0.
    new QVBoxLayout(pnFSS);
    pnFSS->layout()->setContentsMargins(0, 0, 0, 0);
    btnSetCurrentFSS = new QPushButton(Tr(QStringLiteral("Установить текущие значения")), page);
    btnSetCurrentFSS->setObjectName(QStringLiteral("btnSetCurrentFSS"));
    btnSetCurrentFSS->setAutoDefault(false);
    connect(btnSetCurrentFSS, &QPushButton::clicked, this, [this] {
        if (QVMessageBox(Tr(QStringLiteral("Установить текущие параметры отчислений ЕСВ?")), ProgramName,
                         MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // Works on the project's own collection, not on the form's copy FFSS. Reload then copies
        // the result into FFSS and builds the form again from it.
        if (FIProj && FIProj->get_FSS())
            FIProj->get_FSS()->Init(11);
        Reload();
        // Must follow Reload, which ends by taking the marks into the snapshot: a mark raised
        // before it would count as unchanged.
        FModifyUserParams = true;
    });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(pnFSS, 1);
    layout->addWidget(btnSetCurrentFSS, 0, Qt::AlignLeft);
    return page;
}

QWidget *TfmParams::BuildFoldersPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsFolders"));
    auto *layout = new QVBoxLayout(page);
    // Builds a caption, a field and two buttons for one folder. Button names come from the field's
    // name, for example edFolderArhivBrowse and edFolderArhivClear.
    auto folderRow = [&](QLineEdit *&field, const char *name, const char *caption, const char *pickCaption) {
        field = new QLineEdit(page);
        field->setObjectName(QString::fromLatin1(name));
        auto *browse = SmallButton(page, "", QStringLiteral("..."));
        browse->setObjectName(QString::fromLatin1(name) + QStringLiteral("Browse"));
        auto *clear = SmallButton(page, "", QStringLiteral("X"));
        clear->setObjectName(QString::fromLatin1(name) + QStringLiteral("Clear"));
        QLineEdit *f = field;
        const QString pick = Tr(QString::fromUtf8(pickCaption));
        connect(browse, &QToolButton::clicked, this, [this, f, pick] { BrowseFolder(f, pick); });
        connect(clear, &QToolButton::clicked, this, [this, f] {
            f->clear();
            // QLineEdit::clear does not send textEdited, so the mark is raised by hand.
            FModifyUserParams = true;
        });
        connect(field, &QLineEdit::textEdited, this, [this] { FModifyUserParams = true; });
        layout->addWidget(new QLabel(Tr(QString::fromUtf8(caption)), page));
        auto *row = new QHBoxLayout;
        row->addWidget(field, 1);
        row->addWidget(browse);
        row->addWidget(clear);
        layout->addLayout(row);
    };
    folderRow(edFolderShablon, "edFolderShablon", "Шаблоны", "Выбор размещения шаблонов");
    folderRow(edFolderArhiv, "edFolderArhiv", "Архивы", "Выбор размещения архива");
    folderRow(edFolderRezerv, "edFolderRezerv", "Резервные копии", "Выбор размещения папки резервного копирования");
    folderRow(edFolderExport, "edFolderExport", "Экспорт в Excel и другие форматы",
              "Выбор размещения папки экспортированных файлов");
    edShablonDef = new QLineEdit(page);
    edShablonDef->setObjectName(QStringLiteral("edShablonDef"));
    // Never shown, but it carries the file name from the user's record through LoadProjectPage and
    // back in Apply.
    edShablonDef->setVisible(false);
    layout->addStretch();
    return page;
}

void TfmParams::BrowseFolder(QLineEdit *field, const QString &caption)
{
    QString chosen;
    if (FolderPicker())
        chosen = FolderPicker()(field->text(), caption);
    else
        chosen = QFileDialog::getExistingDirectory(this, caption, field->text());
    // An empty path means that the choice was cancelled; the field keeps its text and nothing is
    // marked.
    if (chosen.isEmpty())
        return;
    // The path is stored absolute and with the platform's separators, even if the picker returned
    // a relative one. setText sends no textEdited, hence the explicit mark below.
    field->setText(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
    FModifyUserParams = true;
}

// --- Loading

void TfmParams::showEvent(QShowEvent *event)
{
    // Runs at each show and not in the constructor, so members set between creation and exec, such
    // as PrnCurDocType, are taken into account.
    Reload();
    QDialog::showEvent(event);
}

// Fills the pages from the settings and from the form's own copies, then makes the result the new
// unchanged state. The project, view and payroll pages are loaded in mode 0 only. The marks are
// not cleared here: a caller that wants them down or up has to set them itself, before or after
// the call depending on whether they should count as unchanged.
void TfmParams::Reload()
{
    BeginScreenUpdate(this);
    // The former value is put back instead of false, so a call made while something else is
    // loading does not end that loading early.
    const bool loading = fl_WindowLoading;
    fl_WindowLoading = true;
    // LoadPayrollPage creates this form anew. Deleting the old one first also takes its fields out
    // of the layout and out of what Fields collects.
    delete fmFSS;
    fmFSS = nullptr;
    if (FTypeOpen == 0) {
        LoadProjectPage();
        LoadViewPage();
    }
    LoadTypeDocs();
    // A kind outside the list is brought to its nearest end, so that the index into the document
    // kinds stays valid: -1 becomes 0.
    FShownKind = std::clamp(PrnCurDocType, 0, PrintDocCount - 1);
    cbTypeDoc->setCurrentIndex(FShownKind);
    FSignsLang = FIProj ? FIProj->get_LangPrn() : 0;
    LoadFonts();
    LoadPodpisi(-1);
    LoadPrintOpt();
    if (FTypeOpen == 0)
        LoadPayrollPage();
    fl_WindowLoading = loading;
    EndScreenUpdate(this);
    // Comes last, when all controls exist and are filled; a snapshot taken earlier would differ
    // from the fields and make an untouched dialog look modified.
    TakeUnchanged();
}

namespace {

// The value a field shows, as the user set it.
std::optional<QString> FieldValue(const QWidget *w)
{
    // The index is kept with the text because two items may read alike, and in an editable list
    // the text may change while the index does not.
    if (auto *list = qobject_cast<const QComboBox *>(w))
        return QString::number(list->currentIndex()) + QLatin1Char('|') + list->currentText();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return spin->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    // Ordinary push and tool buttons have no state to compare; a check box gives "1" or "0".
    if (auto *button = qobject_cast<const QAbstractButton *>(w); button && button->isCheckable())
        return QString::number(button->isChecked());
    // Labels, containers and the like hold no setting and are left out of the snapshot.
    return std::nullopt;
}

} // namespace

// Lists the fields as "name=value", for example "chAutoSave=1". The search is recursive and takes
// in the fields of the embedded contributions form. The order follows the tree of child widgets,
// so two lists can be compared only while the same controls exist.
QStringList TfmParams::Fields() const
{
    QStringList fields;
    for (const QWidget *w : findChildren<QWidget *>()) {
        // The kind of document shown and the token's visibility choose what
        // is seen, not a setting.
        if (w == cbTypeDoc || w == chShowToken)
            continue;
        if (const auto value = FieldValue(w))
            fields << w->objectName() + QLatin1Char('=') + *value;
    }
    return fields;
}

// The folder code is among the marks because the field shows only the set's name: two sets with
// the same name would look equal in Fields.
QStringList TfmParams::Marks() const
{
    return {QString::number(FModifyUserParams), QString::number(FModifyDC),     QString::number(FModifyKoef),
            QString::number(FModifyDopzat),     QString::number(FModifyProp),   QString::number(FModifyPrintOpt),
            QString::number(FOrgChanged),       FIndexKoefFolderCode};
}

void TfmParams::TakeUnchanged()
{
    FUnchangedFields = Fields();
    FUnchangedMarks = Marks();
}

// Neither half is enough alone. The token and the start-up boxes have no handler that raises a
// mark and are noticed through Fields, while a replaced organisation with the same name shows up
// only in the marks.
bool TfmParams::Modified() const { return Marks() != FUnchangedMarks || Fields() != FUnchangedFields; }

void TfmParams::LoadTaxes()
{
    cbNalog->clear();
    TCollNalog *taxes = FIProj ? FIProj->get_Nalog() : nullptr;
    if (!taxes)
        return;
    // Stays -1 when no tax is active, which leaves the list without a selection. If several are
    // active, the last one is shown.
    int active = -1;
    for (int i = 0; i < taxes->Count(); ++i) {
        const TNalog *n = taxes->Item(i);
        const QString name = TCollNalog::GetNameByType(n->TypeNalog, FLang);
        // The item data is the tax's index in the collection, which Apply uses to find it again. A
        // type without a name in the language shows the tax's own name.
        cbNalog->addItem(name.isEmpty() ? n->Name : name, i);
        if (n->active)
            active = i;
    }
    cbNalog->setCurrentIndex(active);
}

void TfmParams::LoadProjectPage()
{
    // Taken from the form's copies and not from FIProj, so an organisation chosen but not yet
    // applied survives a Reload.
    edPodr->setText(FPodr->FullName);
    edZak->setText(FZak->FullName);
    cbStad->clear();
    const int langIdx = FLang == 1 ? 1 : 0;
    for (int i = 0; i < StadiiViewCount; ++i)
        cbStad->addItem(ListStadiiView[langIdx][i].Name, int(ListStadiiView[langIdx][i].id));
    if (FIProj) {
        const int stage = cbStad->findData(FIProj->get_StadSmetaID());
        // A stage that is not in the list shows the first one. Apply then sees it as different
        // from the stored stage and sets FModifyProp.
        cbStad->setCurrentIndex(stage < 0 ? 0 : stage);
        edPrilog->setText(FIProj->get_Prilog());
        cbLangPrn->setCurrentIndex(FIProj->get_LangPrn() == 1 ? 1 : 0);
        // Keeps the count within the five items: a stored 7 is shown as 4 digits.
        cbDigCount->setCurrentIndex(std::clamp(int(FIProj->get_DigCount()), 0, 4));
        // Seven boxes stand for eight flags. Boxes 0 to 3 have the same numbers as their flags,
        // boxes 4 to 6 show flags 5 to 7, and flag 4 has no box because Apply gives it the value
        // of box 3.
        const int flagOf[7] = {0, 1, 2, 3, 5, 6, 7};
        for (int i = 0; i < 7; ++i)
            chNotNDS[i]->setChecked(FIProj->get_IsNotNDSObjectArr(flagOf[i]));
    }
    LoadTaxes();
    cbTypeSmeta->setCurrentIndex(cbTypeSmeta->findData(int(FUser->TypeSmetaDefault)));
    chAutoSave->setChecked(FUser->AutoSaveEnabled);
    seAutoSaveInterval->setValue(FUser->AutoSaveInterval);
    // Set explicitly because setChecked sends toggled only when the state changes; a box that
    // already had the right state would leave the interval as it was.
    seAutoSaveInterval->setEnabled(FUser->AutoSaveEnabled);
    lbAutoSaveMin->setEnabled(FUser->AutoSaveEnabled);

    chOpenManagerProj->setChecked(FUser->OpenManagerProjAfterOpen);
    chLoadRssNews->setChecked(FUser->fl_LoadRssNews);
    chShowStartScreen->setChecked(FUser->fl_ShowStartScreen);
    chEasyLogin->setChecked(FUser->fl_EasyLogin);
    edVchasnoToken->setText(FUser->ps->VchasnoToken);

    edFolderShablon->setText(FUser->FolderShabloniDopZat);
    edFolderArhiv->setText(FUser->FolderArhiv);
    edFolderRezerv->setText(FUser->FolderRezerv);
    edFolderExport->setText(FUser->FolderExport);
    edShablonDef->setText(FUser->FileNameShablonDef);
}

void TfmParams::LoadViewPage()
{
    // Expects fl_WindowLoading to be set, as Reload does; otherwise the handlers would take these
    // calls for the user's changes.
    chShowBandVidZatrat->setChecked(FUser->ShowBandVidZatrat);
    fl_ShowBasisSum->setChecked(FUser->fl_ShowBasisSum);
    fl_ShowDopzat->setChecked(FUser->fl_ShowDopzat);
    fl_IziskChapters->setChecked(FUser->fl_IziskChapters);
}

void TfmParams::LoadPayrollPage()
{
    // The form edits the copy FFSS; the project's collection stays as it is until Apply compares
    // the two.
    if (FIProj && FIProj->get_FSS())
        FFSS->AssignFrom(*FIProj->get_FSS());
    // pnFSS is the parent and owns the form; fmFSS is only a pointer to it that Reload and Reset
    // delete and clear.
    fmFSS = new TfmClassPayFSS(pnFSS, {}, true);
    fmFSS->setObjectName(QStringLiteral("fmFSS"));
    fmFSS->FormCreate();
    fmFSS->OnValueChange = [this](QObject *) { FModifyUserParams = true; };
    pnFSS->layout()->addWidget(fmFSS);
    FFSS->LoadWindow(*fmFSS, FLang);
}

// --- Commands

int TfmParams::StateDoc() const { return (FModifyProp || FModifyPrintOpt || FSaveDoc) ? 2 : 0; }

// Takes the fields over into the settings and closes the dialog. Mode 0 writes the project
// defaults, the tax, the index set and the user's record, and then saves the user; the other modes
// only take over the print options and remember that the document needs saving. Returns false when
// saving the user's settings throws, with the dialog still open.
bool TfmParams::Apply()
{
    if (FTypeOpen == 0) {
        // What the user's settings in memory were: a save the database
        // refuses puts them back, so that nothing refused looks stored.
        TProjSettings settingsBefore;
        if (FIProj)
            settingsBefore.AssignFromIps(FIProj);
        // Both copies must be taken before the first write below, since they are what a refused
        // save goes back to.
        const TUserFields userBefore = TakeUserFields();
        if (FIProj) {
            if (FModifyProp) {
                // The reverse of the mapping in LoadProjectPage. Boxes 0 to 3 go to flags 0 to 3,
                // box 3 also to flag 4, and boxes 4, 5 and 6 to flags 5, 6 and 7.
                for (int i = 0; i < 4; ++i)
                    FIProj->set_IsNotNDSObjectArr(i, chNotNDS[i]->isChecked());
                FIProj->set_IsNotNDSObjectArr(4, chNotNDS[3]->isChecked());
                for (int i = 4; i < 7; ++i)
                    FIProj->set_IsNotNDSObjectArr(i + 1, chNotNDS[i]->isChecked());
            }
            // A list without a selection has index -1; that is taken as Russian here and as 0
            // digits on the next line.
            const int lang = cbLangPrn->currentIndex() == 1 ? 1 : 0;
            const int dig = std::max(0, cbDigCount->currentIndex());
            const QString stage = cbStad->currentText();
            // The comparison has to come before the setters below; after them the values would be
            // equal and the change would go unnoticed.
            if (dig != FIProj->get_DigCount() || lang != FIProj->get_LangPrn() ||
                GetStadiyaVal(stage) != FIProj->get_StadSmetaID() || edPrilog->text() != FIProj->get_Prilog())
                FModifyProp = true;
            FModifyKoef = true;
            // A changed property also counts as a changed print option.
            FModifyPrintOpt = FModifyPrintOpt || FModifyProp;
            FIProj->set_LangPrn(lang);
            FIProj->set_DigCount(static_cast<uint8_t>(dig));
            FIProj->set_StadSmeta(FLang, stage);
            FIProj->set_Prilog(edPrilog->text());
            // Organisations the user did not touch keep their stored form.
            if (FOrgChanged)
                WriteOrganisations(FIProj, *FPodr, *FZak);
        }
        ApplyPrintOptions();
        if (FIProj && FIProj->get_Nalog()) {
            TCollNalog *taxes = FIProj->get_Nalog();
            // The data is the tax's index in the collection. With nothing selected it converts to
            // 0, so the test of currentIndex below is what keeps the first tax from being
            // activated by mistake.
            TNalog *chosen = taxes->Item(cbNalog->currentData().toInt());
            if (cbNalog->currentIndex() >= 0 && chosen) {
                const bool wasActive = chosen->active;
                // Leaves exactly the chosen tax active, also when several were active before.
                for (int i = 0; i < taxes->Count(); ++i)
                    taxes->Item(i)->active = taxes->Item(i) == chosen;
                // Choosing the tax that was already active raises no marks; only a real switch
                // touches the properties and the additional charges.
                if (!wasActive) {
                    FModifyProp = true;
                    FModifyDopzat = true;
                }
            }
        }
        // The default index set is shared by every user of the normative
        // base: only a user who may edit the base changes it.
        if (FIndexKoefFolderCode != CurrentIndexFolderCode()) {
            // A refused change is logged and the user is told, but the rest of the settings is
            // still saved.
            if (PravaOfCurrentUser.CanEditNb) {
                MakeDefaultIndexFolder(FIndexKoefFolderCode);
            } else {
                LogFile->Write(QStringLiteral("TfmParams.Apply: the default index set was not changed (no right)"));
                QVMessageBox(Tr(QStringLiteral("Набор индексных коэффициентов по умолчанию может изменить только "
                                               "пользователь с правом редактирования нормативной базы.")),
                             ProgramName, MB_OK | MB_ICONWARNING);
                // Going back to the current code keeps the next Apply from seeing a difference and
                // giving the same warning again.
                FIndexKoefFolderCode = CurrentIndexFolderCode();
            }
        }
        // The edited copy is written back only if it differs, so unchanged contributions are not
        // assigned again.
        if (FIProj && FIProj->get_FSS() && !FFSS->IsEqul(*FIProj->get_FSS()))
            FIProj->get_FSS()->AssignFrom(*FFSS);

        FUser->FolderShabloniDopZat = edFolderShablon->text();
        FUser->FolderArhiv = edFolderArhiv->text();
        FUser->FolderRezerv = edFolderRezerv->text();
        FUser->FolderExport = edFolderExport->text();
        FUser->FileNameShablonDef = edShablonDef->text();
        FUser->fl_ShowStartScreen = chShowStartScreen->isChecked();
        FUser->fl_EasyLogin = chEasyLogin->isChecked();
        FUser->fl_LoadRssNews = chLoadRssNews->isChecked();
        FUser->OpenManagerProjAfterOpen = chOpenManagerProj->isChecked();
        // With no method selected the user keeps the former one; the empty data would otherwise
        // turn into method 0.
        if (cbTypeSmeta->currentIndex() >= 0)
            FUser->TypeSmetaDefault = static_cast<uint8_t>(cbTypeSmeta->currentData().toInt());
        FUser->ps->VchasnoToken = edVchasnoToken->text();
        FUser->AutoSaveInterval = seAutoSaveInterval->value();
        try {
            SaveCurUserParams();
        } catch (const std::exception &e) {
            // The dialog stays open with what was typed; nothing is lost.
            LogFile->Write(QStringLiteral("TfmParams.Apply: ") + QString::fromUtf8(e.what()));
            // Both parts go back: the project settings from settingsBefore and the listed fields
            // of the user's record from userBefore. The controls are left alone, so the user can
            // try again with the same input.
            if (FIProj)
                FIProj->AssignFromIps(&settingsBefore);
            PutUserFields(userBefore);
            QVMessageBox(Tr(QStringLiteral("Не удалось сохранить настройки пользователя.")) + QLatin1Char('\n') +
                             QString::fromUtf8(e.what()),
                         ProgramName, MB_OK | MB_ICONERROR);
            return false;
        }
        if (ShellSlots().RedrawMDIChildren)
            ShellSlots().RedrawMDIChildren();
        // Everything is stored, so the marks go down before Reload takes its snapshot.
        FModifyUserParams = FModifyDC = FModifyKoef = FModifyDopzat = FModifyProp = FModifyPrintOpt = false;
    } else {
        // Nothing is saved here. The marks stay up after the dialog closes, and ShowPrintSettings
        // passes them to its caller, who learns from StateDoc 2 that the document has changed.
        FModifyPrintOpt = FModifyPrintOpt || FModifyProp;
        FSaveDoc = FModifyPrintOpt;
        ApplyPrintOptions();
    }
    // With a callback the print options are handed over right here, so their marks are dropped;
    // StateDoc then gives 2 only if a property changed.
    if (OnReportApply) {
        OnReportApply();
        FModifyPrintOpt = false;
        FSaveDoc = false;
    }
    // Reload picks the shown kind from PrnCurDocType, so it must be updated first or the form
    // would jump back to the earlier kind.
    PrnCurDocType = FShownKind;
    FApplied = true;
    // Makes the applied values the unchanged state, so Modified is false by the time accept closes
    // the dialog.
    Reload();
    accept();
    return true;
}

TfmParams::TUserFields TfmParams::TakeUserFields() const
{
    // The values are matched to the members of TUserFields by position. Several neighbours have
    // the same type, so a wrong order would compile and restore one folder into another.
    return {FUser->FolderShabloniDopZat,
            FUser->FolderArhiv,
            FUser->FolderRezerv,
            FUser->FolderExport,
            FUser->FileNameShablonDef,
            FUser->ps->VchasnoToken,
            FUser->fl_ShowStartScreen,
            FUser->fl_EasyLogin,
            FUser->fl_LoadRssNews,
            FUser->OpenManagerProjAfterOpen,
            FUser->TypeSmetaDefault,
            FUser->AutoSaveInterval};
}

// The counterpart of TakeUserFields. A field that Apply writes into the user's record should be
// added to both, or a refused save would leave its new value in memory.
void TfmParams::PutUserFields(const TUserFields &fields)
{
    FUser->FolderShabloniDopZat = fields.FolderShabloniDopZat;
    FUser->FolderArhiv = fields.FolderArhiv;
    FUser->FolderRezerv = fields.FolderRezerv;
    FUser->FolderExport = fields.FolderExport;
    FUser->FileNameShablonDef = fields.FileNameShablonDef;
    FUser->ps->VchasnoToken = fields.VchasnoToken;
    FUser->fl_ShowStartScreen = fields.fl_ShowStartScreen;
    FUser->fl_EasyLogin = fields.fl_EasyLogin;
    FUser->fl_LoadRssNews = fields.fl_LoadRssNews;
    FUser->OpenManagerProjAfterOpen = fields.OpenManagerProjAfterOpen;
    FUser->TypeSmetaDefault = fields.TypeSmetaDefault;
    FUser->AutoSaveInterval = fields.AutoSaveInterval;
}

// Clears the user's record after a confirmation, but keeps the export, archive and backup folders.
void TfmParams::Reset()
{
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите сбросить настройки текущего пользователя")),
                     ProgramName, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The pointer is cleared as well, because Reload deletes fmFSS again and would otherwise free
    // the form twice.
    delete fmFSS;
    fmFSS = nullptr;
    // Read from the fields and not from the record, so folders typed but not yet applied are kept
    // too. This must happen before Clear and Reload overwrite them.
    const QString exportDir = edFolderExport->text();
    const QString archive = edFolderArhiv->text();
    const QString backup = edFolderRezerv->text();
    FUser->Clear();
    FUser->FolderExport = exportDir;
    FUser->FolderArhiv = archive;
    FUser->FolderRezerv = backup;
    FUser->SetApplicationPath1(QCoreApplication::applicationDirPath(),
                               QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), exportDir,
                               archive, backup, QString());
    LoadTaxes();
    // The form's copy has to be renewed by hand, since Reload does not fetch the print options
    // from the user.
    FCollPrintOpt->Assign(*FUser->ps->get_PrnOpt());
    PrnCurDocType = FShownKind;
    Reload();
    // Raised after Reload, so that they differ from its snapshot if they were down and the cleared
    // settings count as unsaved until Apply stores them.
    FModifyUserParams = FModifyDC = FModifyKoef = FModifyDopzat = FModifyProp = FModifyPrintOpt = true;
}

void TfmParams::SetDefault()
{
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите установить настройки печати по умолчанию?")),
                     ProgramName, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The defaults are the current user's own print options. They are copied into the form, and
    // the project gets them only through Apply.
    FCollPrintOpt->Assign(*FUser->ps->get_PrnOpt());
    // Keeps the kind of document now shown; Reload would otherwise return to the one the dialog
    // was opened with.
    PrnCurDocType = FShownKind;
    Reload();
    // Reload took its snapshot with the earlier marks, so the mark is set after it to show the new
    // options as a change.
    FModifyPrintOpt = true;
    ValidateMargins();
}

// --- Entry

bool ShowUserSettings(QWidget *owner)
{
    // The settings edited are those inside the current user's record, so FIProj and FUser->ps are
    // the same object here and saving the user stores both.
    TfmParams form(owner, ParamsInterfaceLang(), 0, CurUser().ps.get());
    form.exec();
    return form.Applied();
}

bool ShowPrintSettings(QWidget *owner, int mode, IProjSettings *settings, int docType, TParamsResult &result,
                       std::function<void()> reportApply)
{
    TfmParams form(owner, ParamsInterfaceLang(), mode, settings);
    // The kind and the callback must be set before exec: the first Reload, run when the window is
    // shown, already uses the kind.
    form.PrnCurDocType = docType;
    form.OnReportApply = std::move(reportApply);
    form.exec();
    // Exit stores nothing into the document, so it marks nothing either.
    result = TParamsResult();
    // Returned even when the dialog was left without applying; the other members of the result
    // then keep their defaults.
    result.PrnCurDocType = form.PrnCurDocType;
    if (!form.Applied())
        return false;
    // The marks can still be read after exec because Apply leaves them up in the print modes,
    // apart from those handed to the callback.
    result.StateDoc = form.StateDoc();
    result.ModifyPrintOpt = form.ModifyPrintOpt();
    result.ModifyProp = form.ModifyProp();
    result.ModifyDopzat = form.ModifyDopzat();
    result.ModifyKoef = form.ModifyKoef();
    return true;
}
