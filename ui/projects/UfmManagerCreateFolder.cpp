/*
 * Asks for a folder's name or, in the two project modes, for a project's data on three pages:
 * general data, calculation parameters and organisations. The constructor builds the pages and
 * fills them from the settings, the project record and the estimate object it is given. Choices of
 * tax system, index coefficients and design stage are held as pending values until Confirm, which
 * checks the input, writes the fields into those same objects and applies the pending values.
 * Afterwards the caller reads Apply and the folder name, which showEvent resets at each showing.
 * The secondary dialogs are reached through the hooks of ProjectSeam, and a hook that is not set
 * makes its button do nothing.
 */
#include "UfmManagerCreateFolder.h"

#include "Translation.h"
#include "UClassKoefficent.h"
#include "UClassNalog.h"
#include "UClassSmeta.h"
#include "UClassTypeAndConst.h"
#include "UConstStr.h"
#include "UInterfaceProjSettings.h"
#include "UInterfaceSmeta.h"
#include "UManagerProgData.h"
#include "UProjectSeam.h"
#include "Util.h"
#include "UdmData.h"
#include "fmQVMessageBoxU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The dynamic property in which an organisation field carries the ID belonging to its text, so
// that the two can be read back together in Confirm.
constexpr char IdProperty[] = "IDOrg";

// An unset date gives an empty text, which leaves its label blank. For example, 5 March 2024,
// 14:07 becomes "05.03.2024 14:07".
QString DateTimeText(const QDateTime &value)
{
    return value.isValid() && !value.isNull() ? value.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : QString();
}

// A field with its button (or buttons) to the right.
QWidget *WithButtons(QWidget *parent, QWidget *field, std::initializer_list<QWidget *> buttons)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the spare width to the field, while the buttons keep their own size.
    // Adding them to the layout also makes the box their parent, whatever parent they were created
    // with.
    layout->addWidget(field, 1);
    for (QWidget *button : buttons)
        layout->addWidget(button);
    return box;
}

QToolButton *Button(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    return button;
}

// Gives 0 for a field whose property was never set, because an invalid QVariant converts to 0. A
// field emptied by its delete button gives -1, so both values have to be read as no organisation.
int OrgId(const QLineEdit *field) { return field->property(IdProperty).toInt(); }

} // namespace

// The position in the list is the number that gets stored: LoadParamProj selects by it and Confirm
// writes the chosen index to RaschOSS. Both languages therefore need the same six entries in the
// same order. Index 1, for instance, is "ДСТУ Б Д.1.1-7:2013" in either list.
QStringList RashetOssNames(int lang)
{
    if (lang == 1)
        return {QStringLiteral("ДБН Д 1.1-7-2000"), QStringLiteral("ДСТУ Б Д.1.1-7:2013"),
                QStringLiteral("ДСТУ Б Д.1.1-7:2013 Зміна №1"), QStringLiteral("ДСТУ Б Д.1.1-7:2013 Зміна №2"),
                QStringLiteral("ДСТУ Б Д.1.1-7:2013 Зміна №3"),
                QStringLiteral("КНУ Настанова з визначення вартості ПВР (наказ №281)")};
    return {QStringLiteral("ДБН Д 1.1-7-2000"), QStringLiteral("ДСТУ Б Д.1.1-7:2013"),
            QStringLiteral("ДСТУ Б Д.1.1-7:2013 Изменение №1"), QStringLiteral("ДСТУ Б Д.1.1-7:2013 Изменение №2"),
            QStringLiteral("ДСТУ Б Д.1.1-7:2013 Изменение №3"),
            QStringLiteral("КНУ Руководство по определению стоимости ПИР (приказ №281)")};
}

TfmManagerCreateFolder::TfmManagerCreateFolder(QWidget *owner, int mode, const QString &caption,
                                               const QString &request, IProjSettings *settings, CDataProject *record,
                                               ISmeta *smeta, int flag)
    : QDialog(owner), FMode(mode)
{
    setObjectName(QStringLiteral("fmManagerCreateFolder"));
    const bool project = mode == ModeCreateProject || mode == ModeProjectProperties;
    // Outside the project modes the objects passed in are not kept, so Confirm has nothing to
    // write to and returns just the name.
    if (project) {
        FProjSettings = settings;
        cdproj = record;
        FSmt = smeta;
    }
    // Read once, here. It selects the language of the method names and is passed to the stage
    // dialog, so choosing another print language in this window does not change either until the
    // window is created again.
    Lang = FSmt && FProjSettings ? FProjSettings->get_LangPrn() : 0;

    auto *layout = new QVBoxLayout(this);
    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(FTabs, 1);

    // "Общие".
    auto *common = new QWidget(FTabs);
    common->setObjectName(QStringLiteral("tabCommon"));
    auto *commonLayout = new QVBoxLayout(common);
    FProjectPanel = new QWidget(common);
    FProjectPanel->setObjectName(QStringLiteral("pnProject"));
    auto *projectForm = new QFormLayout(FProjectPanel);
    projectForm->setContentsMargins(0, 0, 0, 0);
    e_numproj = new QLineEdit(FProjectPanel);
    e_numproj->setObjectName(QStringLiteral("e_numproj"));
    // The number is proposed, never typed.
    e_numproj->setReadOnly(true);
    e_shifrproj = new QLineEdit(FProjectPanel);
    e_shifrproj->setObjectName(QStringLiteral("e_shifrproj"));
    edZakazNum = new QLineEdit(FProjectPanel);
    edZakazNum->setObjectName(QStringLiteral("edZakazNum"));
    projectForm->addRow(Tr(QStringLiteral("Номер проекта")), e_numproj);
    projectForm->addRow(Tr(QStringLiteral("Шифр проекта")), e_shifrproj);
    projectForm->addRow(Tr(QStringLiteral("Номер заказа")), edZakazNum);
    commonLayout->addWidget(FProjectPanel);

    auto *namePanel = new QWidget(common);
    namePanel->setObjectName(QStringLiteral("pnName"));
    auto *nameLayout = new QVBoxLayout(namePanel);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    Label1 = new QLabel(request, namePanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    e_FolderName = new QPlainTextEdit(namePanel);
    e_FolderName->setObjectName(QStringLiteral("e_FolderName"));
    // Without this the Tab key would insert a tab character into the name instead of going to the
    // next field.
    e_FolderName->setTabChangesFocus(true);
    // Room for three lines plus 12 pixels for frame and margins: a line spacing of 16 gives a
    // height of 60.
    e_FolderName->setFixedHeight(e_FolderName->fontMetrics().lineSpacing() * 3 + 12);
    e_FolderName->installEventFilter(this);
    nameLayout->addWidget(Label1);
    nameLayout->addWidget(e_FolderName);
    commonLayout->addWidget(namePanel);

    FObjectPanel = new QWidget(common);
    FObjectPanel->setObjectName(QStringLiteral("pnObject"));
    auto *objectForm = new QFormLayout(FObjectPanel);
    objectForm->setContentsMargins(0, 0, 0, 0);
    lbCreateTime = new QLabel(FObjectPanel);
    lbCreateTime->setObjectName(QStringLiteral("lbCreateTime"));
    lbOwnername = new QLabel(FObjectPanel);
    lbOwnername->setObjectName(QStringLiteral("lbOwnername"));
    lbEditTime = new QLabel(FObjectPanel);
    lbEditTime->setObjectName(QStringLiteral("lbEditTime"));
    E_Strojka_Name = new QLineEdit(FObjectPanel);
    E_Strojka_Name->setObjectName(QStringLiteral("E_Strojka_Name"));
    memAdress = new QPlainTextEdit(FObjectPanel);
    memAdress->setObjectName(QStringLiteral("memAdress"));
    memAdress->setTabChangesFocus(true);
    memAdress->setFixedHeight(memAdress->fontMetrics().lineSpacing() * 2 + 12);
    edPrilog = new QLineEdit(FObjectPanel);
    edPrilog->setObjectName(QStringLiteral("edPrilog"));
    objectForm->addRow(Tr(QStringLiteral("Время создания")), lbCreateTime);
    objectForm->addRow(Tr(QStringLiteral("Автор проекта")), lbOwnername);
    objectForm->addRow(Tr(QStringLiteral("Время изменения")), lbEditTime);
    objectForm->addRow(Tr(QStringLiteral("Наименование объекта строительства")), E_Strojka_Name);
    objectForm->addRow(Tr(QStringLiteral("Адрес объекта")), memAdress);
    objectForm->addRow(Tr(QStringLiteral("Приложение")), edPrilog);
    commonLayout->addWidget(FObjectPanel);
    commonLayout->addStretch();
    FTabs->addTab(common, Tr(QStringLiteral("Общие")));

    // "Параметры расчета".
    auto *raschet = new QWidget(FTabs);
    raschet->setObjectName(QStringLiteral("tabRaschet"));
    auto *raschetForm = new QFormLayout(raschet);
    cbox_calclevel_Lang = new QComboBox(raschet);
    cbox_calclevel_Lang->setObjectName(QStringLiteral("cbox_calclevel_Lang"));
    // The order matters, since the index itself is the stored language code: 0 is Russian and 1 is
    // Ukrainian, the same code that RashetOssNames takes.
    cbox_calclevel_Lang->addItems({Tr(QStringLiteral("Русский")), Tr(QStringLiteral("Украинский"))});
    edStadiiVal = new QLineEdit(raschet);
    edStadiiVal->setObjectName(QStringLiteral("edStadiiVal"));
    edStadiiVal->setReadOnly(true);
    btnStadii = Button(raschet, "btnStadii", QStringLiteral("..."));
    connect(btnStadii, &QToolButton::clicked, this, &TfmManagerCreateFolder::ChooseStage);
    cbRashetOss = new QComboBox(raschet);
    cbRashetOss->setObjectName(QStringLiteral("cbRashetOss"));
    cbRashetOss->addItems(RashetOssNames(Lang));
    cbox_DigCount = new QComboBox(raschet);
    cbox_DigCount->setObjectName(QStringLiteral("cbox_DigCount"));
    // Each item's index equals the number it shows. LoadParamProj relies on this when it selects
    // by the stored digit count, while Confirm reads the number back from the text.
    cbox_DigCount->addItems({"0", "1", "2", "3", "4"});
    cbDigCountKoef = new QComboBox(raschet);
    cbDigCountKoef->setObjectName(QStringLiteral("cbDigCountKoef"));
    // The entry for no rounding takes index 0, so each following number stands at its own index:
    // the item "3" has index 3. LoadParamProj can therefore use the stored count directly as the
    // index.
    cbDigCountKoef->addItem(Tr(QStringLiteral("не округлять")));
    for (int digits = 1; digits <= 15; ++digits)
        cbDigCountKoef->addItem(QString::number(digits));
    auto *digitsLabel = new QLabel(Tr(QStringLiteral("знаков")), raschet);
    chbDigCountKoef = new QCheckBox(Tr(QStringLiteral("Округлять промежуточный результат")), raschet);
    chbDigCountKoef->setObjectName(QStringLiteral("chbDigCountKoef"));
    e_IndexKoef = new QLineEdit(raschet);
    e_IndexKoef->setObjectName(QStringLiteral("e_IndexKoef"));
    e_IndexKoef->setReadOnly(true);
    btnIndexKoef = Button(raschet, "btnIndexKoef", QStringLiteral("..."));
    connect(btnIndexKoef, &QToolButton::clicked, this, &TfmManagerCreateFolder::ChooseIndexKoef);
    cbox_nalog = new QComboBox(raschet);
    cbox_nalog->setObjectName(QStringLiteral("cbox_nalog"));
    // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
    // the list in LoadParamProj does not count as a pending change. The settings themselves are
    // changed in ApplyPendingChoices.
    connect(cbox_nalog, &QComboBox::activated, this, [this](int index) { FPendingNalog = index; });
    lbWarning = new QLabel(Tr(QStringLiteral("Редактирование параметров расчета доступно в открытом проекте в окне "
                                             "\"Структура проекта\" по команде \"Свойства проекта\"")),
                           raschet);
    lbWarning->setObjectName(QStringLiteral("lbWarning"));
    lbWarning->setWordWrap(true);
    raschetForm->addRow(Tr(QStringLiteral("Язык печатных документов")), cbox_calclevel_Lang);
    raschetForm->addRow(Tr(QStringLiteral("Стадии проектирования")), WithButtons(raschet, edStadiiVal, {btnStadii}));
    raschetForm->addRow(Tr(QStringLiteral("Методика расчета")), cbRashetOss);
    raschetForm->addRow(Tr(QStringLiteral("Точность расчета")), cbox_DigCount);
    raschetForm->addRow(Tr(QStringLiteral("Итоговый коэффициент округлять до")),
                        WithButtons(raschet, cbDigCountKoef, {digitsLabel}));
    raschetForm->addRow(QString(), chbDigCountKoef);
    raschetForm->addRow(Tr(QStringLiteral("Индексные коэффициенты")),
                        WithButtons(raschet, e_IndexKoef, {btnIndexKoef}));
    raschetForm->addRow(Tr(QStringLiteral("Система налогообложения")), cbox_nalog);
    raschetForm->addRow(lbWarning);
    FTabs->addTab(raschet, Tr(QStringLiteral("Параметры расчета")));

    // "Выбор организаций".
    auto *orgs = new QWidget(FTabs);
    orgs->setObjectName(QStringLiteral("TabSheet1"));
    auto *orgsForm = new QFormLayout(orgs);
    // Builds one organisation row: the field, a button that opens the organisation list and a
    // button that empties the field. The inner lambdas capture the field pointer by value, because
    // they run long after this helper has returned.
    const auto orgField = [&](const char *name, const char *add, const char *del, const QString &caption) {
        auto *field = new QLineEdit(orgs);
        field->setObjectName(QString::fromLatin1(name));
        auto *addButton = Button(orgs, add, QStringLiteral("+"));
        addButton->setToolTip(Tr(QStringLiteral("Добавить организацию")));
        auto *delButton = Button(orgs, del, QStringLiteral("×"));
        delButton->setToolTip(Tr(QStringLiteral("Удалить организацию")));
        connect(addButton, &QToolButton::clicked, this, [this, field] { ChooseOrganisation(field); });
        connect(delButton, &QToolButton::clicked, this, [field] {
            field->clear();
            // The ID has to go together with the text, or Confirm would store the removed
            // organisation's ID beside an empty name.
            field->setProperty(IdProperty, -1);
        });
        orgsForm->addRow(caption, WithButtons(orgs, field, {addButton, delButton}));
        return field;
    };
    E_Zakazchik = orgField("E_Zakazchik", "btnZakazchikAdd", "btnZakazchikDel",
                           Tr(QStringLiteral("Наименование организации заказчика")));
    E_Podrjadchik = orgField("E_Podrjadchik", "btnPodrjadchikAdd", "btnPodrjadchikDel",
                             Tr(QStringLiteral("Наименование проектной организации")));
    edPodrjadchikIzysk = orgField("edPodrjadchikIzysk", "btnPodrjadchikIzyskAdd", "btnPodrjadchikIzyskDel",
                                  Tr(QStringLiteral("Наименование экспертной организации")));
    FTabs->addTab(orgs, Tr(QStringLiteral("Выбор организаций")));

    auto *bottom = new QHBoxLayout;
    chbox_OpenAfterCreate = new QCheckBox(Tr(QStringLiteral("Открыть после создания")), this);
    chbox_OpenAfterCreate->setObjectName(QStringLiteral("chbox_OpenAfterCreate"));
    btnOK = new QPushButton(Tr(QStringLiteral("Применить")), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setShortcut(QKeySequence(Qt::Key_F2));
    // With autoDefault off, Enter in a field does not press the button, which leaves the key to
    // keyPressEvent and its move to the next field. The same holds for the cancel button.
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TfmManagerCreateFolder::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(chbox_OpenAfterCreate);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);

    // What the flag allows, and the parts each mode shows.
    const bool editable = flag != 0;
    cbRashetOss->setEnabled(editable);
    btnIndexKoef->setEnabled(editable);
    btnStadii->setEnabled(editable);
    lbWarning->setVisible(!editable);
    setWindowTitle(caption);
    FProjectPanel->setVisible(project);
    FObjectPanel->setVisible(project);
    FTabs->setTabVisible(1, project);
    FTabs->setTabVisible(2, project);
    chbox_OpenAfterCreate->setVisible(mode == ModeCreateProject);
    if (!project) {
        // Only the name is asked: the other pages leave the page area, so
        // that it shrinks to the name.
        for (int page = FTabs->count() - 1; page > 0; --page) {
            QWidget *widget = FTabs->widget(page);
            FTabs->removeTab(page);
            widget->hide();
        }
        FTabs->tabBar()->hide();
        FTabs->setDocumentMode(true);
        commonLayout->setContentsMargins(3, 3, 3, 3);
        return;
    }
    // If one of the three objects is missing, the fields stay unfilled. Confirm makes the same
    // test and then skips writing the project data.
    if (!FProjSettings || !cdproj || !FSmt)
        return;
    LoadParamProj();
    if (mode == ModeCreateProject) {
        // Proposes the number after the highest one in the database: a maximum of 41 gives 42, and
        // without a data module the result is 1. This comes after LoadParamProj, so it replaces a
        // number taken from the record. The cipher starts out with the same value but can be
        // edited.
        const int next = (dmData ? dmData->GetProjectMaxNumber() : 0) + 1;
        e_numproj->setText(QString::number(next));
        e_shifrproj->setText(QString::number(next));
        setWindowTitle(Tr(QStringLiteral("Создание проекта")));
    } else {
        e_shifrproj->setText(cdproj->Shifr);
    }
    E_Strojka_Name->setText(cdproj->Strojka_Name);
    E_Zakazchik->setText(cdproj->Zakazchik);
    // The ID is set along with the name so that ChooseOrganisation can open on the current
    // organisation, and so that an untouched field gives the same ID back in Confirm.
    E_Zakazchik->setProperty(IdProperty, cdproj->ZakazchikIDOrg);
    E_Podrjadchik->setText(cdproj->Podrjadchik);
    E_Podrjadchik->setProperty(IdProperty, cdproj->PodrjadchikIDOrg);
    edPodrjadchikIzysk->setText(cdproj->PodrjadchikIzysk);
    edPodrjadchikIzysk->setProperty(IdProperty, cdproj->PodrjadchikIzyskIDOrg);
}

TfmManagerCreateFolder::~TfmManagerCreateFolder() = default;

// Shows the current state of the settings, the estimate object and the project record. It
// dereferences all three without a test, so the caller must have checked them, as the constructor
// does.
void TfmManagerCreateFolder::LoadParamProj()
{
    cbox_DigCount->setCurrentIndex(FProjSettings->get_DigCount());
    cbDigCountKoef->setCurrentIndex(FProjSettings->get_DigCountKoef());
    chbDigCountKoef->setChecked(FProjSettings->get_IsDigCountKoef());
    cbox_calclevel_Lang->setCurrentIndex(FProjSettings->get_LangPrn());
    cbRashetOss->setCurrentIndex(FSmt->get_TypeSmeta());
    // The interface language is used for the tax and stage names shown here. It is separate from
    // the print language, which decides the names of the calculation methods.
    const int ui = GetLanguageCodeForLangInterface();
    cbox_nalog->clear();
    if (TCollNalog *nalogs = FProjSettings->get_Nalog()) {
        // Items are added in the order of the collection, so an index in the list is also an index
        // in the collection. Both GetCurrentIndex and the pending tax choice depend on that. The
        // stored name is turned into a type first, to show it in the interface language.
        for (int i = 0; i < nalogs->GetCount(); ++i)
            cbox_nalog->addItem(TCollNalog::GetNameByType(GetNalogTypeByName(nalogs->GetItem(i)->Name), ui));
        cbox_nalog->setCurrentIndex(nalogs->GetCurrentIndex());
    }
    e_IndexKoef->setText(FProjSettings->get_KoefIndexDiscr());
    edStadiiVal->setText(FSmt->get_StadSmeta(ui));
    lbCreateTime->setText(DateTimeText(cdproj->CreateDate));
    lbEditTime->setText(DateTimeText(cdproj->EditDate));
    lbOwnername->setText(cdproj->OwnerName);
    e_FolderName->setPlainText(cdproj->Name);
    // A number of 0 means that none has been assigned, and the field is left as it is.
    if (cdproj->Num != 0)
        e_numproj->setText(QString::number(cdproj->Num));
    edZakazNum->setText(FProjSettings->get_NumZak());
    memAdress->setPlainText(FProjSettings->get_AdresObj());
    edPrilog->setText(FProjSettings->get_Prilog());
}

// Called before the window is shown, this just prefills the field: showEvent clears FFolderName
// but leaves the text, and Confirm sets the name again from that text.
void TfmManagerCreateFolder::SetFolderName(const QString &name)
{
    FFolderName = name;
    e_FolderName->setPlainText(name);
}

bool TfmManagerCreateFolder::OpenAfterCreate() const
{
    // The mode is tested too, because the check box is hidden in the other modes and its state
    // means nothing there.
    return FMode == ModeCreateProject && chbox_OpenAfterCreate->isChecked();
}

void TfmManagerCreateFolder::showEvent(QShowEvent *event)
{
    // Clears the result of an earlier showing, so that a window closed by cancelling does not
    // report the previous confirmation.
    Apply = false;
    FFolderName.clear();
    QDialog::showEvent(event);
    adjustSize();
    // A folder window shows just the name and would shrink to a narrow box, so it gets at least
    // 420 pixels: a width of 300 becomes 420, and 500 stays.
    if (FMode == ModeFolder)
        resize(qMax(width(), 420), height());
    e_FolderName->setFocus();
}

bool TfmManagerCreateFolder::eventFilter(QObject *watched, QEvent *event)
{
    // The name is one line: Enter in its memo moves on as elsewhere.
    if (watched == e_FolderName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            // Returning true keeps the key from the memo, which would otherwise insert a line
            // break.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmManagerCreateFolder::keyPressEvent(QKeyEvent *event)
{
    // Enter anywhere moves on to the next field; the buttons take it as a
    // click.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // focusWidget may be null. The cast then gives null as well, and the key simply moves the
        // focus.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
            button->click();
            return;
        }
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmManagerCreateFolder::ChooseIndexKoef()
{
    if (!ProjectSeam().IndexKoefDlg || !FProjSettings)
        return;
    // The dialog edits a copy, so cancelling it changes neither the settings nor an earlier
    // pending choice. The copy starts from the pending coefficients when there are some, so
    // opening the dialog a second time continues from the first choice.
    auto chosen = std::make_unique<TCollKoefficent>(QStringLiteral("К"));
    const TCollKoefficent *current = FPendingKoefVZ ? FPendingKoefVZ.get() : FProjSettings->get_KoefVZ();
    if (current)
        chosen->AssignCopy(*current, 0);
    QString name;
    if (!ProjectSeam().IndexKoefDlg(this, *chosen, GetLanguageCodeForLangInterface(), name))
        return;
    // From here on the pending object owns the edited coefficients. The text is shown at once, but
    // the settings receive both in Confirm.
    FPendingKoefVZ = std::move(chosen);
    e_IndexKoef->setText(name);
}

void TfmManagerCreateFolder::ChooseStage()
{
    // The stage dialog needs the concrete document type. The cast also gives null for a null FSmt,
    // so the test below covers the later use of FSmt.
    auto *project = dynamic_cast<TCollSmetaDocument *>(FSmt);
    if (!ProjectSeam().StadiiDlg || !project)
        return;
    // Starts from a stage already chosen in this window, else from the one stored in the estimate
    // object.
    int id = FPendingStage.value_or(FSmt->get_StadSmetaID());
    if (!ProjectSeam().StadiiDlg(this, nullptr, *project, id, Lang))
        return;
    const QString question = Tr(QStringLiteral("Внимание! ")) + QLatin1Char('\n') +
                             Tr(QStringLiteral("При изменении стадии проектирования будут пересчитаны сметы по форме ")) +
                             QStringLiteral("2-П") + QStringLiteral(".") + QLatin1Char('\n') +
                             Tr(QStringLiteral("Изменить стадию проектирования ?"));
    // The pending stage is set after this question, so answering No keeps the earlier stage and
    // the text shown for it.
    if (QVMessageBox(question, ProgramName, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    FPendingStage = id;
    edStadiiVal->setText(GetStadiyaName(id, GetLanguageCodeForLangInterface()));
}

void TfmManagerCreateFolder::ChooseOrganisation(QLineEdit *field)
{
    if (!ProjectSeam().ChooseOrganisation)
        return;
    // An ID of 0, from a field that never had one, is passed on as -1, the value for no
    // organisation. An ID of 17 is passed unchanged.
    const int current = OrgId(field) == 0 ? -1 : OrgId(field);
    int chosen = 0;
    QString name;
    if (!ProjectSeam().ChooseOrganisation(this, current, chosen, name))
        return;
    field->setText(name);
    field->setProperty(IdProperty, chosen);
}

// Writes the choices made through the list and the dialogs, each one only if the user made it, so
// untouched values are not rewritten. FProjSettings and FSmt must not be null, which Confirm has
// checked before the call.
void TfmManagerCreateFolder::ApplyPendingChoices()
{
    if (FPendingNalog >= 0)
        if (TCollNalog *nalogs = FProjSettings->get_Nalog())
            nalogs->SetCurrentIndex(FPendingNalog);
    if (FPendingKoefVZ)
        if (TCollKoefficent *koef = FProjSettings->get_KoefVZ())
            koef->AssignCopy(*FPendingKoefVZ, 0);
    if (FPendingStage)
        FSmt->set_StadSmetaID(*FPendingStage);
}

void TfmManagerCreateFolder::Confirm()
{
    const QString name = e_FolderName->toPlainText().trimmed();
    // The name was trimmed first, so one made up of spaces counts as empty. The window then stays
    // open on the first page with the focus in the name field.
    if (name.isEmpty()) {
        QVMessageBox(Tr(FMode == ModeFolder ? QStringLiteral("Введите имя папки") : QStringLiteral("Введите имя проекта")),
                     ProgramName, MB_ICONINFORMATION);
        FTabs->setCurrentIndex(0);
        e_FolderName->setFocus();
        return;
    }
    const QString folderName = NormaliseManagerName(name);
    // The number and the digit count are both checked before the first setter runs, so refused
    // input leaves the settings and the record as they were.
    if (FMode != ModeFolder && FProjSettings && cdproj && FSmt) {
        int num = 0;
        if (!Str_is_int(e_numproj->text(), num)) {
            QVMessageBox(Tr(QStringLiteral("Ошибка при вводе номера проекта!")), ProgramName, MB_ICONERROR);
            return;
        }
        int digits = 0;
        if (!Str_is_int(cbox_DigCount->currentText(), digits)) {
            QVMessageBox(Tr(QStringLiteral("Ошибка при вводе количества знаков после запятой!")), ProgramName,
                         MB_ICONERROR);
            return;
        }
        FNum = num;
        FProjSettings->set_DigCount(static_cast<uint8_t>(digits));
        int koefDigits = 0;
        // The entry for no rounding is a text and not a number, so it is stored as 0, the index
        // LoadParamProj selects for it. A choice of "3" is stored as 3.
        if (!Str_is_int(cbDigCountKoef->currentText(), koefDigits))
            koefDigits = 0;
        FProjSettings->set_DigCountKoef(static_cast<uint8_t>(koefDigits));
        FProjSettings->set_IsDigCountKoef(chbDigCountKoef->isChecked());
        FProjSettings->set_Prilog(edPrilog->text());
        FProjSettings->set_AdresObj(memAdress->toPlainText());
        FProjSettings->set_NumZak(edZakazNum->text());
        FProjSettings->set_LangPrn(cbox_calclevel_Lang->currentIndex());
        FProjSettings->set_KoefIndexDiscr(e_IndexKoef->text());
        ApplyPendingChoices();
        cdproj->Num = FNum;
        cdproj->Name = folderName;
        cdproj->Shifr = e_shifrproj->text();
        // The edit time is set on each confirmation, whether or not a field was changed.
        cdproj->EditDate = QDateTime::currentDateTime();
        cdproj->Strojka_Name = E_Strojka_Name->text().trimmed();
        cdproj->Zakazchik = E_Zakazchik->text().trimmed();
        cdproj->Podrjadchik = E_Podrjadchik->text().trimmed();
        cdproj->PodrjadchikIzysk = edPodrjadchikIzysk->text().trimmed();
        cdproj->ZakazchikIDOrg = OrgId(E_Zakazchik);
        cdproj->PodrjadchikIDOrg = OrgId(E_Podrjadchik);
        cdproj->PodrjadchikIzyskIDOrg = OrgId(edPodrjadchikIzysk);
        // The change flag is raised only when the chosen method differs from the one in the
        // record: a record with 1 and a choice of 3 gives RaschOSS 3 and the flag set. With equal
        // values the flag keeps what it had.
        if (cbRashetOss->currentIndex() != cdproj->RaschOSS) {
            cdproj->RaschOSS = cbRashetOss->currentIndex();
            cdproj->RaschOssChange = true;
        }
    }
    // The name and Apply are set before accept closes the window, so they are ready when the
    // caller resumes.
    FFolderName = folderName;
    Apply = true;
    accept();
}
