/*
 * Runs the organisation window: a filtered list, detail tabs bound to the focused row, and a
 * second table of its contacts. Typing in a detail field goes into the row held by the model,
 * whose dataChanged brings ShowDetails back to refresh the fields; PostEdit saves the organisation
 * and PostContact the contact. Choosing, filtering and changing rows save the contact first and
 * the organisation next, and stop if either fails. FLoading silences row changes while the list is
 * read or refiltered. fmCompanyDLG and SelectOrgan run the window and hand the chosen organisation
 * back to the caller.
 */
#include "UfmCompany.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassCompany.h"
#include "UClassLogFile.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UdmData.h"
#include "UfmBanks.h"
#include "UfmCategoryOrgs.h"
#include "Win1251.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Doubles as the id of the stored category 0, so choosing that category lists and counts all
// organisations.
const QString AllCategories = QStringLiteral("0");
const QString ArchiveExtension = QStringLiteral(".tmpl");
const QString DigitsOnly = QStringLiteral("[0-9]*");
const QString PhoneChars = QStringLiteral("[0-9()+\\-]*");

// Called for the arguments of the base class, so a missing data module ends the constructor before
// any widget exists.
TdmData &CompanyDataModule()
{
    if (!dmData)
        throw std::logic_error("the data module does not exist");
    return *dmData;
}

// The names are those of the columns in SelectSQL and of the parameters in the insert and update
// statements. The text lengths equal the limits given to DetailEdit, for example 20 for PHONE and
// 29 for RS, so change both together. CAT_NAME comes from the joined category table and is not
// written back.
QList<TDbField> CompanyFields()
{
    return {{QStringLiteral("ID"), 0, QStringLiteral("Код")},
            {QStringLiteral("NAME"), 256, QStringLiteral("Наименование")},
            {QStringLiteral("FULLNAME"), 1024, QStringLiteral("Полное наименование")},
            {QStringLiteral("UADR"), 1024, QStringLiteral("Юридический адрес")},
            {QStringLiteral("FADR"), 1024, QStringLiteral("Фактический адрес")},
            {QStringLiteral("OKPO"), 16, QStringLiteral("ОКПО")},
            {QStringLiteral("RS"), 29, QStringLiteral("Расч. счет IBAN")},
            {QStringLiteral("ID_BANK"), 0, QStringLiteral("Банк")},
            {QStringLiteral("ID_CATEGORY"), 0, QStringLiteral("Категория")},
            {QStringLiteral("FL_OWN"), 0, QStringLiteral("FL_OWN")},
            {QStringLiteral("SVID_NDS"), 20, QStringLiteral("Св. НДС")},
            {QStringLiteral("INN"), 20, QStringLiteral("ИНН")},
            {QStringLiteral("PHONE"), 20, QStringLiteral("Телефон")},
            {QStringLiteral("FAX"), 20, QStringLiteral("Факс")},
            {QStringLiteral("RUK"), 128, QStringLiteral("ФИО")},
            {QStringLiteral("DOLGN"), 64, QStringLiteral("Должность")},
            {QStringLiteral("SITE"), 64, QStringLiteral("Сайт")},
            {QStringLiteral("EMAIL"), 64, QStringLiteral("E-mail")},
            {QStringLiteral("KPP"), 20, QStringLiteral("КПП")},
            {QStringLiteral("CAT_NAME"), 256, QStringLiteral("Категория")}};
}

QList<TDbField> ContactFields()
{
    return {{QStringLiteral("ID"), 0, QStringLiteral("Код")},
            {QStringLiteral("ID_COMPANY"), 0, QStringLiteral("Организация")},
            {QStringLiteral("NAME"), 64, QStringLiteral("ФИО")},
            {QStringLiteral("PHONE"), 20, QStringLiteral("Телефон")},
            {QStringLiteral("EMAIL"), 64, QStringLiteral("Элетронная почта")},
            {QStringLiteral("PRIM"), 1024, QStringLiteral("Примечание")},
            {QStringLiteral("PHONETYPE"), 0, QStringLiteral("PHONETYPE")},
            {QStringLiteral("DOLGN"), 64, QStringLiteral("Должность")}};
}

// Counts in the database and not in the list, so neither the search text nor an unsaved row
// changes the figure.
int Count(TIBDatabase &db, const QString &categoryId)
{
    if (categoryId == AllCategories)
        return QueryCount(db, QStringLiteral("select count(*) from company"), [](TIBSQL &) {});
    return QueryCount(db, QStringLiteral("select count(*) from company where id_category = :id"),
                      [&](TIBSQL &q) { q.ParamByName(QStringLiteral("id")).SetInteger(categoryId.toLongLong()); });
}

} // namespace

TfmCompany::TfmCompany(QWidget *owner, int mode, const QString &IDOrg, const QString &OKPOOrg)
    : TfmDbList(owner, CompanyDataModule().DBProj, CompanyFields(),
                {{QStringLiteral("FULLNAME"), QStringLiteral("Наименование организации"), 200},
                 {QStringLiteral("CAT_NAME"), QStringLiteral("Категория"), 150, true, QString(),
                  [this](int) { PutInCategory(); }}}),
      FDm(CompanyDataModule()), FIDOrg(IDOrg), FOKPOOrg(OKPOOrg)
{
    setObjectName(QStringLiteral("fmCompany"));
    setWindowTitle(Tr(QStringLiteral("Организации")));
    setMinimumSize(600, 430);
    resize(780, 580);

    // The tool bar after the four list actions.
    auto *lbCategory = new QLabel(Tr(QStringLiteral(" Категория   ")), this);
    lbCategory->setObjectName(QStringLiteral("lbCategory"));
    cbCategory = new QComboBox(this);
    cbCategory->setObjectName(QStringLiteral("cbCategory"));
    cbCategory->setMinimumWidth(140);
    cbCategory->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbCategory->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *lbSearch = new QLabel(Tr(QStringLiteral(" Поиск  ")), this);
    lbSearch->setObjectName(QStringLiteral("lbSearch"));
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setToolTip(Tr(QStringLiteral("Поиск по имени,")) + QLatin1Char('\n') +
                         Tr(QStringLiteral("при вводе цифр - по ОКПО")));
    actSearch = MakeAction(QStringLiteral("actSearch"), QStringLiteral("Искать в списке"));
    actToCategory = MakeAction(QStringLiteral("actToCategory"), QStringLiteral("Поместить в категорию"));
    actApply = MakeAction(QStringLiteral("actApply"), QStringLiteral("Применить"));
    actExit = MakeAction(QStringLiteral("actExit"), QStringLiteral("Отмена"));
    actLoadArchive = MakeAction(QStringLiteral("actLoadArchive"), QStringLiteral("Загрузить архив"));
    actSaveArchive = MakeAction(QStringLiteral("actSaveArchive"), QStringLiteral("Сохранить в архив"));
    edSearch->setMinimumWidth(140);
    edSearch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The tool bar takes two rows, so that the window keeps every command
    // in sight: the list commands first, then finding and choosing.
    ToolBar->addSeparator();
    ToolBar->addAction(actToCategory);
    ToolBar->addSeparator();
    ToolBar->addAction(actLoadArchive);
    ToolBar->addAction(actSaveArchive);
    auto *toolBar2 = new QToolBar(this);
    toolBar2->setObjectName(QStringLiteral("ToolBar2"));
    toolBar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar2->addWidget(lbCategory);
    toolBar2->addWidget(cbCategory);
    toolBar2->addWidget(lbSearch);
    toolBar2->addWidget(edSearch);
    toolBar2->addAction(actSearch);
    toolBar2->addSeparator();
    toolBar2->addAction(actApply);
    toolBar2->addAction(actExit);
    connect(actSearch, &QAction::triggered, this, [this] { ApplyFilter(); });
    connect(edSearch, &QLineEdit::returnPressed, this, [this] { ApplyFilter(); });
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] { ApplyFilter(); });
    connect(actToCategory, &QAction::triggered, this, [this] { PutInCategory(); });
    connect(actApply, &QAction::triggered, this, [this] { Choose(); });
    connect(actExit, &QAction::triggered, this, [this] { reject(); });
    connect(actSaveArchive, &QAction::triggered, this, [this] {
        const QString file = QFileDialog::getSaveFileName(
            this, Tr(QStringLiteral("Сохранить в архив")), CurUser().FolderShabloniDopZat,
            Tr(QStringLiteral("Архив организаций (*.tmpl)")) + QStringLiteral(";;") +
                Tr(QStringLiteral("Все форматы (*.*)")));
        if (!file.isEmpty())
            SaveArchive(file);
    });
    connect(actLoadArchive, &QAction::triggered, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, Tr(QStringLiteral("Загрузить архив")), CurUser().FolderShabloniDopZat,
            Tr(QStringLiteral("Архив организаций (*.tmpl)")) + QStringLiteral(";;") +
                Tr(QStringLiteral("Все форматы (*.*)")));
        if (!file.isEmpty())
            LoadArchive(file);
    });

    // The list.
    Grid()->setObjectName(QStringLiteral("grOrg"));
    Grid()->horizontalHeader()->setStretchLastSection(false);
    Grid()->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
    Grid()->addAction(actToCategory);
    // The focus may leave a row after both saves succeed. The contact goes first; if it is
    // refused, the organisation is not tried and the row stays current.
    Grid()->CanLeaveRow = [this] { return PostContact() && PostEdit(); };
    Grid()->OnRowChanged = [this](int row) { RowChanged(row); };
    connect(Grid(), &QTableView::doubleClicked, this, [this] { Choose(); });

    // Built before the first OpenList, because ShowDetails and UpdateActions work on the fields
    // and the contact list made here.
    BuildDetails();

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar->setSizeGripEnabled(mode == 0);
    sbCategory = new QLabel(this);
    sbCategory->setObjectName(QStringLiteral("sbCategory"));
    sbCount = new QLabel(this);
    sbCount->setObjectName(QStringLiteral("sbCount"));
    StatusBar->addWidget(sbCategory, 1);
    StatusBar->addWidget(sbCount);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(Grid());
    splitter->addWidget(pcDetails);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(ToolBar);
    layout->addWidget(toolBar2);
    layout->addWidget(splitter, 1);
    layout->addWidget(StatusBar);

    TDbTableModel *model = Model();
    // The left join keeps organisations whose category is not found, with an empty CAT_NAME; an
    // inner join would drop them from the list.
    model->SelectSQL = QStringLiteral(
        "select c.id, c.name, c.fullname, c.uadr, c.fadr, c.okpo, c.rs, c.id_bank, c.id_category, c.fl_own, "
        "c.svid_nds, c.inn, c.phone, c.fax, c.ruk, c.dolgn, c.site, c.email, c.kpp, g.name as cat_name "
        "from company c left join category g on g.id = c.id_category order by c.fullname");
    model->InsertSQL = QStringLiteral(
        "insert into company (id, name, fullname, uadr, fadr, okpo, rs, id_bank, id_category, fl_own, svid_nds, inn, "
        "phone, fax, ruk, dolgn, site, email, kpp) values (:ID, :NAME, :FULLNAME, :UADR, :FADR, :OKPO, :RS, :ID_BANK, "
        ":ID_CATEGORY, :FL_OWN, :SVID_NDS, :INN, :PHONE, :FAX, :RUK, :DOLGN, :SITE, :EMAIL, :KPP)");
    model->UpdateSQL = QStringLiteral(
        "update company set id = :ID, name = :NAME, fullname = :FULLNAME, uadr = :UADR, fadr = :FADR, okpo = :OKPO, "
        "rs = :RS, id_bank = :ID_BANK, id_category = :ID_CATEGORY, fl_own = :FL_OWN, svid_nds = :SVID_NDS, "
        "inn = :INN, phone = :PHONE, fax = :FAX, ruk = :RUK, dolgn = :DOLGN, site = :SITE, email = :EMAIL, "
        "kpp = :KPP where id = :OLD_ID");
    model->DeleteSQL = {QStringLiteral("delete from company where id = :OLD_ID")};
    // A change of rows 2 to 4 refreshes the details while row 3 is current and leaves them alone
    // while row 7 is. This is also how a value set by code, such as a new category, reaches the
    // panel.
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        const int row = Grid()->CurrentRow();
        if (row >= from.row() && row <= to.row())
            ShowDetails();
    });

    // Filled before the signal is connected, and before OpenList, which takes its category from
    // this box.
    FillCategories();
    connect(cbCategory, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    OpenList(FIDOrg);
    // The OKPO counts only when the caller gave no id, which "-1" stands for.
    if (FIDOrg == QStringLiteral("-1") && !FOKPOOrg.trimmed().isEmpty())
        Locate(QStringLiteral("OKPO"), FOKPOOrg.trimmed());
}

TfmCompany::~TfmCompany()
{
    // The child widgets are destroyed by the base classes after this object's own members are
    // gone. Without this, a field or grid losing the focus at that point would call back into
    // members that no longer exist.
    grContacts->removeEventFilter(this);
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->disconnect(this);
}

void TfmCompany::BuildDetails()
{
    pcDetails = new QTabWidget(this);
    pcDetails->setObjectName(QStringLiteral("pcDetails"));

    auto *tsAddress = new QWidget(pcDetails);
    tsAddress->setObjectName(QStringLiteral("tsAddress"));
    auto *address = new QFormLayout(tsAddress);
    address->addRow(Tr(QStringLiteral("Телефон")), DetailEdit(tsAddress, QStringLiteral("edPhone"), QStringLiteral("PHONE"), 20, true, PhoneChars));
    address->addRow(Tr(QStringLiteral("Факс")), DetailEdit(tsAddress, QStringLiteral("edFax"), QStringLiteral("FAX"), 20, true, PhoneChars));
    address->addRow(Tr(QStringLiteral("Фактический адрес")), DetailEdit(tsAddress, QStringLiteral("edFAdr"), QStringLiteral("FADR"), 1024, true));
    address->addRow(Tr(QStringLiteral("Юридический адрес")), DetailEdit(tsAddress, QStringLiteral("edUAdr"), QStringLiteral("UADR"), 1024, true));
    address->addRow(Tr(QStringLiteral("Сайт")), DetailEdit(tsAddress, QStringLiteral("edSite"), QStringLiteral("SITE"), 64, false));
    address->addRow(Tr(QStringLiteral("E-mail")), DetailEdit(tsAddress, QStringLiteral("edEmail"), QStringLiteral("EMAIL"), 64, false));
    pcDetails->addTab(tsAddress, Tr(QStringLiteral("Адреса и телефоны")));

    auto *tsTax = new QWidget(pcDetails);
    tsTax->setObjectName(QStringLiteral("tsTax"));
    auto *tax = new QFormLayout(tsTax);
    // The OKPO is checked for a duplicate before it is stored.
    edOKPO = DetailEdit(tsTax, QStringLiteral("edOKPO"), QString(), 16, false, DigitsOnly);
    connect(edOKPO, &QLineEdit::editingFinished, this, [this] { OKPOEntered(); });
    tax->addRow(Tr(QStringLiteral("ОКПО")), edOKPO);
    tax->addRow(Tr(QStringLiteral("Расч. счет IBAN")), DetailEdit(tsTax, QStringLiteral("edRS"), QStringLiteral("RS"), 29, true));
    tax->addRow(Tr(QStringLiteral("ФИО")), DetailEdit(tsTax, QStringLiteral("edRuk"), QStringLiteral("RUK"), 128, true));
    tax->addRow(Tr(QStringLiteral("Св. НДС")), DetailEdit(tsTax, QStringLiteral("edSvidNDS"), QStringLiteral("SVID_NDS"), 20, true));
    tax->addRow(Tr(QStringLiteral("ИНН")), DetailEdit(tsTax, QStringLiteral("edINN"), QStringLiteral("INN"), 20, true, DigitsOnly));
    tax->addRow(Tr(QStringLiteral("Должность")), DetailEdit(tsTax, QStringLiteral("edDolgn"), QStringLiteral("DOLGN"), 64, true));
    auto *bankRow = new QHBoxLayout;
    // Bank, MFO and city are filled by ShowBank from the banks table; the organisation stores
    // nothing but ID_BANK, which ChooseBank changes.
    edBank = new QLineEdit(tsTax);
    edBank->setObjectName(QStringLiteral("edBank"));
    edBank->setReadOnly(true);
    btnBank = new QToolButton(tsTax);
    btnBank->setObjectName(QStringLiteral("btnBank"));
    btnBank->setText(QStringLiteral("..."));
    btnBank->setToolTip(Tr(QStringLiteral("Банк")));
    connect(btnBank, &QToolButton::clicked, this, [this] { ChooseBank(); });
    bankRow->addWidget(edBank, 1);
    bankRow->addWidget(btnBank);
    tax->addRow(Tr(QStringLiteral("Банк")), bankRow);
    edMFO = new QLineEdit(tsTax);
    edMFO->setObjectName(QStringLiteral("edMFO"));
    edMFO->setReadOnly(true);
    tax->addRow(Tr(QStringLiteral("МФО")), edMFO);
    edCity = new QLineEdit(tsTax);
    edCity->setObjectName(QStringLiteral("edCity"));
    edCity->setReadOnly(true);
    tax->addRow(Tr(QStringLiteral("Город")), edCity);
    pcDetails->addTab(tsTax, Tr(QStringLiteral("Налоговые реквизиты")));

    auto *tsContacts = new QWidget(pcDetails);
    tsContacts->setObjectName(QStringLiteral("tsContacts"));
    FContacts = new TDbTableModel(FDm.DBProj, ContactFields(),
                                  {{QStringLiteral("DOLGN"), QStringLiteral("Должность"), 120},
                                   {QStringLiteral("NAME"), QStringLiteral("ФИО"), 160},
                                   {QStringLiteral("PHONE"), QStringLiteral("Телефон"), 100},
                                   {QStringLiteral("EMAIL"), QStringLiteral("Элетронная почта"), 120},
                                   {QStringLiteral("PRIM"), QStringLiteral("Примечание"), 150}},
                                  this);
    FContacts->SelectSQL = QStringLiteral("select id, id_company, name, phone, email, prim, phonetype, dolgn "
                                          "from contacts where id_company = :id_company order by id");
    FContacts->InsertSQL = QStringLiteral(
        "insert into contacts (id, name, phone, email, prim, phonetype, id_company, dolgn) values (:ID, :NAME, :PHONE, "
        ":EMAIL, :PRIM, :PHONETYPE, :ID_COMPANY, :DOLGN)");
    FContacts->UpdateSQL = QStringLiteral(
        "update contacts set id = :ID, name = :NAME, phone = :PHONE, email = :EMAIL, prim = :PRIM, "
        "phonetype = :PHONETYPE, id_company = :ID_COMPANY, dolgn = :DOLGN where id = :OLD_ID");
    FContacts->DeleteSQL = {QStringLiteral("delete from contacts where id = :OLD_ID")};
    // While the organisation list is empty the contacts are read-only.
    FContacts->CanEditRow = [this](int) { return Model()->Count() > 0; };
    FContacts->StateChanged = [this] { UpdateActions(); };
    grContacts = new TDbGrid(tsContacts);
    grContacts->setObjectName(QStringLiteral("grContacts"));
    grContacts->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grContacts->SetDbModel(FContacts);
    grContacts->CanLeaveRow = [this] { return PostContact(); };
    grContacts->OnEnter = [this] { PostContact(); };
    grContacts->OnEscape = [this] {
        if (!FContacts->IsEditing())
            return false;
        CloseGuard().MayLeave();
        return true;
    };
    grContacts->OnRowChanged = [this](int) { UpdateActions(); };
    // Leaving the contacts saves the contact being edited.
    grContacts->installEventFilter(this);
    btnContactDelete = MakeButton(QStringLiteral("btnContactDelete"), QStringLiteral("Удалить"));
    btnContactAdd = MakeButton(QStringLiteral("btnContactAdd"), QStringLiteral("Добавить"));
    btnContactSave = MakeButton(QStringLiteral("btnContactSave"), QStringLiteral("Сохранить"));
    connect(btnContactDelete, &QPushButton::clicked, this, [this] { DeleteContact(); });
    connect(btnContactAdd, &QPushButton::clicked, this, [this] { AddContact(); });
    connect(btnContactSave, &QPushButton::clicked, this, [this] { PostContact(); });
    auto *contactButtons = new QHBoxLayout;
    contactButtons->addWidget(btnContactDelete);
    contactButtons->addWidget(btnContactAdd);
    contactButtons->addWidget(btnContactSave);
    contactButtons->addStretch(1);
    auto *contacts = new QVBoxLayout(tsContacts);
    contacts->addWidget(grContacts, 1);
    contacts->addLayout(contactButtons);
    pcDetails->addTab(tsContacts, Tr(QStringLiteral("Контакты")));
}

// Makes a field and, when a field name is given, ties it to that column of the current row. Typing
// goes to the row at once; saveOnLeave decides whether leaving the field also writes the row to
// the database. Without it, as for SITE and EMAIL, the change stays pending until something else
// saves the row.
QLineEdit *TfmCompany::DetailEdit(QWidget *page, const QString &name, const QString &field, int length,
                                  bool saveOnLeave, const QString &allowed)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(name);
    edit->setMaxLength(length);
    if (!allowed.isEmpty())
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), edit));
    if (field.isEmpty())
        return edit;
    FDetailEdits.append({edit, field});
    // textEdited fires for the user's typing and not for setText, so ShowDetails can fill the
    // field without marking the row as changed.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) {
        const int row = Grid()->CurrentRow();
        if (row >= 0)
            Model()->SetValue(row, field, text);
    });
    if (saveOnLeave)
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // Only a field the user changed saves the row on leaving, so
            // that a row just added is not saved empty when the focus
            // moves from a field to the list.
            if (!edit->isModified())
                return;
            // Cleared before saving: if an error box takes the focus, editingFinished may fire
            // again, and the field then counts as unchanged.
            edit->setModified(false);
            if (Model()->IsEditing())
                PostEdit();
        });
    return edit;
}

bool TfmCompany::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grContacts && event->type() == QEvent::FocusOut && !FContactPostQueued) {
        QWidget *now = QApplication::focusWidget();
        // Moving the focus into an editor inside the grid does not count as leaving it. No focus
        // widget at all does.
        if (!now || (now != grContacts && !grContacts->isAncestorOf(now))) {
            // Saved once the focus has settled, so that an error box does
            // not open in the middle of the change of focus.
            FContactPostQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared first, so that a later loss of focus can queue another save. The
                    // state is tested again because the contact may have been saved or the focus
                    // may have come back since the call was queued.
                    FContactPostQueued = false;
                    if (FContacts->IsEditing() && !grContacts->hasFocus())
                        PostContact();
                },
                Qt::QueuedConnection);
        }
    }
    return TfmDbList::eventFilter(watched, event);
}

void TfmCompany::SetAddCaption(const QString &text)
{
    FAddCaption = text;
    setWindowTitle(Tr(QStringLiteral("Организации")) + FAddCaption);
}

QString TfmCompany::Current(const QString &field) const { return Model()->Value(Grid()->CurrentRow(), field); }

// Returns false and leaves the current row as it was when no row has that value, which lets
// SelectOrgan try one key after another.
bool TfmCompany::Locate(const QString &field, const QString &value)
{
    const int row = Model()->Find(field, value);
    if (row < 0)
        return false;
    Grid()->SetCurrentRow(row);
    return true;
}

void TfmCompany::FillCategories()
{
    // The choice is remembered by id, because clearing the box loses it and the order of the
    // entries can change. If that category was deleted, the box falls back to the first entry,
    // which shows all.
    const QString selected = ChosenCategory();
    // Blocked because a change of the current entry would otherwise run ApplyFilter, which saves
    // pending edits and rebuilds the list.
    const QSignalBlocker block(cbCategory);
    cbCategory->clear();
    cbCategory->addItem(Tr(QStringLiteral("Все")), AllCategories);
    try {
        TIBSQL q(FDm.DBProj);
        q.SetSQL(QStringLiteral("select * from category order by name"));
        TCloseQuery closer{q};
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            const QString id = q.FieldByName(QStringLiteral("ID")).AsString();
            // The stored category 0 is skipped, as the first entry already has the id "0".
            if (cbCategory->findData(id) < 0)
                cbCategory->addItem(q.FieldByName(QStringLiteral("NAME")).AsString().trimmed(), id);
        }
    } catch (const std::exception &e) {
        ShowDbError(e);
    }
    const int index = cbCategory->findData(selected);
    cbCategory->setCurrentIndex(index >= 0 ? index : 0);
}

QString TfmCompany::ChosenCategory() const
{
    const QVariant data = cbCategory->currentData();
    return data.isValid() ? data.toString() : AllCategories;
}

void TfmCompany::SelectCategoryInList(const QString &id)
{
    const QSignalBlocker block(cbCategory);
    const int index = cbCategory->findData(id);
    cbCategory->setCurrentIndex(index >= 0 ? index : 0);
}

// Reads the list from the database and focuses the given organisation, or the first row when the
// id is not found. ApplyFilter does the same on the rows already read.
void TfmCompany::OpenList(const QString &id)
{
    const QString category = ChosenCategory();
    const QString search = UpperWin1251(edSearch->text().trimmed());
    // The category and the search text are copied into the filter, so it keeps working with these
    // values until a new filter is set. With category "5" and the search "буд", a row needs
    // ID_CATEGORY 5 and "БУД" within its upper-cased FULLNAME.
    Model()->SetFilter([category, search](const TDbRecord &row) {
        if (category != AllCategories && row.value(QStringLiteral("ID_CATEGORY")) != category)
            return false;
        return search.isEmpty() || UpperWin1251(row.value(QStringLiteral("FULLNAME"))).contains(search);
    });
    // While the rows are replaced, row changes reported by the grid would load details and
    // contacts of rows that are about to vanish. RowChanged skips them, and ShowDetails runs once
    // at the end.
    FLoading = true;
    try {
        Model()->Open();
    } catch (const std::exception &e) {
        // Reset on this path as well, otherwise later row changes would no longer refresh the
        // details.
        FLoading = false;
        ShowDbError(e);
        return;
    }
    const int row = Model()->Find(QStringLiteral("ID"), id);
    Grid()->SetCurrentRow(row >= 0 ? row : 0);
    FLoading = false;
    ShowDetails();
    ShowCategoryCount(category);
    UpdateActions();
}

void TfmCompany::ApplyFilter()
{
    if (!PostContact() || !PostEdit())
        return;
    // The id is kept because the row number changes with the filter. If organisation 12 is hidden
    // by it, Find gives -1 and the first row gets the focus.
    const QString id = Current(QStringLiteral("ID"));
    const QString category = ChosenCategory();
    const QString search = UpperWin1251(edSearch->text().trimmed());
    Model()->SetFilter([category, search](const TDbRecord &row) {
        if (category != AllCategories && row.value(QStringLiteral("ID_CATEGORY")) != category)
            return false;
        return search.isEmpty() || UpperWin1251(row.value(QStringLiteral("FULLNAME"))).contains(search);
    });
    FLoading = true;
    Model()->Refilter();
    const int row = Model()->Find(QStringLiteral("ID"), id);
    Grid()->SetCurrentRow(row >= 0 ? row : 0);
    FLoading = false;
    ShowDetails();
    ShowCategoryCount(category);
    UpdateActions();
}

void TfmCompany::RowChanged(int row)
{
    UpdateActions();
    if (FLoading)
        return;
    ShowDetails();
    // The count follows the category of the focused organisation: with all categories listed,
    // moving to a row of category 3 shows how many belong to 3.
    if (row >= 0)
        ShowCategoryCount(Model()->Value(row, QStringLiteral("ID_CATEGORY")));
}

void TfmCompany::ShowCategoryCount(const QString &categoryId)
{
    try {
        sbCount->setText(Tr(QStringLiteral("Количество:")) + QLatin1Char(' ') +
                         QString::number(Count(FDm.DBProj, categoryId.isEmpty() ? AllCategories : categoryId)));
    } catch (const std::exception &e) {
        ShowDbError(e);
    }
}

void TfmCompany::ShowDetails()
{
    const int row = Grid()->CurrentRow();
    for (const auto &[edit, field] : FDetailEdits) {
        const QString value = Model()->Value(row, field);
        // Equal text is left alone. While the user types, the change comes back here through
        // dataChanged, and setting the text again would move the cursor and clear the modified
        // mark that the saving on leaving depends on.
        if (edit->text() != value) {
            const QSignalBlocker block(edit);
            edit->setText(value);
        }
        edit->setEnabled(row >= 0);
    }
    {
        const QString okpo = Model()->Value(row, QStringLiteral("OKPO"));
        // While the user types here, the row still holds the old OKPO, and refreshing for another
        // reason would wipe out the new digits. So a focused box is written only if it already
        // shows the same number.
        if (!edOKPO->hasFocus() || edOKPO->text().trimmed() == okpo) {
            const QSignalBlocker block(edOKPO);
            edOKPO->setText(okpo);
        }
        edOKPO->setEnabled(row >= 0);
    }
    btnBank->setEnabled(row >= 0);
    sbCategory->setText(Tr(QStringLiteral("Категория:")) + QLatin1Char(' ') + Model()->Value(row, QStringLiteral("CAT_NAME")));
    ShowBank();
    const QString orgId = Model()->Value(row, QStringLiteral("ID"));
    // The contact model remembers its organisation in a property, so the contacts are read again
    // when the organisation changes and not at each keystroke in a detail field.
    if (FContacts->property("orgId").toString() != orgId || orgId.isEmpty())
        OpenContacts();
}

// Looks the bank up when the id differs from the one last shown. force repeats the query for the
// same id, which ChooseBank needs because the bank's name, MFO or city may have been edited in the
// bank list.
void TfmCompany::ShowBank(bool force)
{
    const QString bank = Current(QStringLiteral("ID_BANK"));
    if (!force && bank == FShownBank)
        return;
    // Stored before the query, so a failing lookup reports its error once and not at each refresh
    // of the details.
    FShownBank = bank;
    edBank->clear();
    edMFO->clear();
    edCity->clear();
    if (bank.trimmed().isEmpty())
        return;
    try {
        TIBSQL q(FDm.DBProj);
        q.SetSQL(QStringLiteral("select id, city, mfo, name from banks where id = :id"));
        q.ParamByName(QStringLiteral("id")).SetInteger(bank.toLongLong());
        q.ExecQuery();
        TCloseQuery closer{q};
        if (!q.Eof()) {
            edBank->setText(q.FieldByName(QStringLiteral("NAME")).AsString().trimmed());
            edMFO->setText(q.FieldByName(QStringLiteral("MFO")).AsString().trimmed());
            edCity->setText(q.FieldByName(QStringLiteral("CITY")).AsString().trimmed());
        }
    } catch (const std::exception &e) {
        ShowDbError(e);
    }
}

void TfmCompany::OpenContacts()
{
    const QString orgId = Current(QStringLiteral("ID"));
    // Set before the query, so that a failure is not repeated until another organisation becomes
    // current.
    FContacts->setProperty("orgId", orgId);
    if (orgId.isEmpty()) {
        FContacts->Clear();
        return;
    }
    FContacts->SelectParams = [orgId](TIBSQL &q) {
        q.ParamByName(QStringLiteral("id_company")).SetInteger(orgId.toLongLong());
    };
    try {
        FContacts->Open();
    } catch (const std::exception &e) {
        ShowDbError(e);
    }
    grContacts->SetCurrentRow(0);
}

// Checks a typed OKPO when the box is left or Enter is pressed, and only then puts it into the
// row. A duplicate restores the stored number and brings the focus back; a failing check leaves
// the typed text in the box and the row unchanged.
void TfmCompany::OKPOEntered()
{
    const int row = Grid()->CurrentRow();
    if (row < 0 || !edOKPO->isModified())
        return;
    // Cleared before any message, since a box taking the focus can raise editingFinished again,
    // and the test above then ends the second call.
    edOKPO->setModified(false);
    const QString text = edOKPO->text().trimmed();
    const QString stored = Model()->Value(row, QStringLiteral("OKPO"));
    if (text != stored) {
        try {
            // An empty OKPO is not checked, so several organisations may have none.
            if (!text.isEmpty() && FDm.OKPOExists(text, Model()->Value(row, QStringLiteral("ID")).toInt())) {
                QVMessageBox(Tr(QStringLiteral("Организация с указанным ОКПО уже существует!")), ProgramName,
                             MB_OK | MB_ICONERROR);
                const QSignalBlocker block(edOKPO);
                edOKPO->setText(stored);
                edOKPO->setFocus();
                return;
            }
        } catch (const std::exception &e) {
            ShowDbError(e);
            return;
        }
        Model()->SetValue(row, QStringLiteral("OKPO"), text);
        const QSignalBlocker block(edOKPO);
        edOKPO->setText(text);
    }
    if (Model()->IsEditing())
        PostEdit();
}

void TfmCompany::AddRow()
{
    if (Model()->IsEditing() || !PostContact())
        return;
    // A new organisation is filed under the category the list shows.
    AppendRow(QStringLiteral("GEN_COMPANY"),
              {{QStringLiteral("ID_CATEGORY"), ChosenCategory()}, {QStringLiteral("CAT_NAME"), cbCategory->currentText()}},
              true);
}

void TfmCompany::DeleteRow()
{
    const int row = Grid()->CurrentRow();
    if (Model()->IsEditing() || row < 0)
        return;
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите удалить выбранную организацию?")), ProgramName,
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    try {
        FContacts->Clear();
        FDm.DeleteCompany(Model()->Value(row, QStringLiteral("ID")).toInt());
        Model()->Delete(row);
    } catch (const std::exception &e) {
        ShowDbError(e);
    }
    // After row 4 of rows 0 to 4 is deleted, 4 rows are left and row 3 gets the focus. Deleting
    // the only row gives qMin(0, -1) = -1, no current row, and ShowDetails then disables the
    // fields.
    Grid()->SetCurrentRow(qMin(row, Model()->Count() - 1));
    ShowDetails();
    ShowCategoryCount(ChosenCategory());
}

void TfmCompany::AfterPost()
{
    // Recorded for the caller: SelectOrgan returns it even if the window is cancelled later,
    // because the row is already saved.
    FChanged |= CompanyChangedOrg;
    ShowCategoryCount(ChosenCategory());
}

// Callers run it whether or not a contact is being edited. False means that the error has been
// shown and the caller has to stop, so that the contact stays open for correction.
bool TfmCompany::PostContact()
{
    // Moves the text of an open cell editor into the row first, otherwise the last cell typed
    // would be missing from the saved contact.
    grContacts->CommitEditor();
    try {
        FContacts->Post();
    } catch (const std::exception &e) {
        ShowDbError(e);
        return false;
    }
    return true;
}

void TfmCompany::AddContact()
{
    if (Model()->Count() == 0 || FContacts->IsEditing())
        return;
    // The organisation is saved first, so that no contact refers to a row
    // that is never written.
    if (!PostEdit())
        return;
    const QString orgId = Current(QStringLiteral("ID"));
    if (orgId.isEmpty())
        return;
    try {
        const qint64 id = FDm.DBProj.GenId(QStringLiteral("GEN_CONTACTS"));
        const int row = FContacts->Append({{QStringLiteral("ID"), QString::number(id)},
                                           {QStringLiteral("ID_COMPANY"), orgId},
                                           {QStringLiteral("PHONETYPE"), QStringLiteral("0")}});
        // The tab is shown before the grid takes the focus, because a widget on a hidden page
        // cannot receive it.
        pcDetails->setCurrentWidget(grContacts->parentWidget());
        grContacts->SetCurrentRow(row);
        grContacts->setFocus();
    } catch (const std::exception &e) {
        ShowDbError(e);
    }
}

void TfmCompany::DeleteContact()
{
    const int row = grContacts->CurrentRow();
    if (FContacts->IsEditing() || row < 0)
        return;
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите удалить выбранный контакт?")), ProgramName,
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    try {
        FContacts->Delete(row);
    } catch (const std::exception &e) {
        ShowDbError(e);
    }
    grContacts->SetCurrentRow(qMin(row, FContacts->Count() - 1));
}

void TfmCompany::ChooseBank()
{
    const int row = Grid()->CurrentRow();
    if (row < 0)
        return;
    QString bank = Model()->Value(row, QStringLiteral("ID_BANK"));
    // bank goes in as the id to focus and comes back as the chosen one; on false the row is left
    // as it is.
    if (!SelectBank(&FDm.DBProj, bank))
        return;
    Model()->SetValue(row, QStringLiteral("ID_BANK"), bank);
    if (PostEdit())
        ShowBank(true);
}

// Opens the category picker for the focused organisation and then brings the row, the category box
// and the list into line with the result. Everything pending is saved first, since the list may be
// read again and the row number may change.
void TfmCompany::PutInCategory()
{
    if (Model()->Count() == 0 || Grid()->CurrentRow() < 0) {
        QVMessageBox(Tr(QStringLiteral("Категории не доступны - не выбрана организация!")), ProgramName,
                     MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!PostContact() || !PostEdit())
        return;
    const QString orgId = Current(QStringLiteral("ID"));
    QString categoryId = Current(QStringLiteral("ID_CATEGORY"));
    QString categoryName = Current(QStringLiteral("CAT_NAME"));
    int result = 0;
    try {
        result = SelectCategory(&FDm.DBProj, categoryId, categoryName);
    } catch (const std::exception &) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при выборе категории")), ProgramName, MB_OK | MB_ICONERROR);
        return;
    }
    if (result == 0)
        return;
    const QString selected = ChosenCategory();
    // Any bit above CategoryChosen means that the category table itself was changed: 1 is a plain
    // choice and skips this, 3 is a choice after a saved edit and refills the box.
    if (result > CategoryChosen) {
        FillCategories();
        // A list of all organisations stays that way. Otherwise the box moves to the
        // organisation's category, which is the chosen one or, without a choice, the one it had.
        SelectCategoryInList(selected == AllCategories ? AllCategories : categoryId);
    }
    bool refiltered = false;
    if (result & CategoryChosen) {
        const int row = Grid()->CurrentRow();
        Model()->SetValue(row, QStringLiteral("ID_CATEGORY"), categoryId);
        Model()->SetValue(row, QStringLiteral("CAT_NAME"), categoryName);
        if (!PostEdit())
            return;
        // With the list on category 5 and 7 chosen, the organisation would vanish from view; the
        // box therefore moves to 7 so that the row stays listed.
        if (selected != AllCategories && selected != categoryId) {
            SelectCategoryInList(categoryId);
            refiltered = true;
        }
    }
    // The other rows may still show an old CAT_NAME or a deleted category, so the list is read
    // from the database again.
    if (result & (CategorySaved | CategoryDeleted | CategoryAdded)) {
        OpenList(orgId);
        return;
    }
    // Only a plain choice gets this far; the rows in memory are up to date and filtering them
    // again is enough.
    if (refiltered || result > CategoryChosen)
        ApplyFilter();
    Locate(QStringLiteral("ID"), orgId);
}

void TfmCompany::Choose()
{
    if (!PostContact() || !PostEdit())
        return;
    const int row = Grid()->CurrentRow();
    if (Model()->Value(row, QStringLiteral("FULLNAME")).trimmed().isEmpty()) {
        QVMessageBox(Tr(QStringLiteral("Ошибка. У выбраной организации нет наименования!")), ProgramName,
                     MB_OK | MB_ICONERROR);
        return;
    }
    FCurOrgID = Model()->Value(row, QStringLiteral("ID"));
    FCurOrgFullName = Model()->Value(row, QStringLiteral("FULLNAME"));
    FOKPOOrg = Model()->Value(row, QStringLiteral("OKPO"));
    FEmail = Model()->Value(row, QStringLiteral("EMAIL"));
    FApply = true;
    accept();
}

bool TfmCompany::HasPending()
{
    // An open cell editor is committed first, so that text just typed counts as pending.
    grContacts->CommitEditor();
    return FContacts->IsEditing() || TfmDbList::HasPending();
}

// The contact goes first, and a refused contact leaves the organisation unsaved as well.
bool TfmCompany::SavePending() { return PostContact() && PostEdit(); }

void TfmCompany::DropPending()
{
    // The editor is dropped before the row is cancelled, so that its text cannot get back into the
    // contact.
    grContacts->DiscardEditor();
    FContacts->Cancel();
    TfmDbList::DropPending();
}

// Adding and deleting a contact are blocked while one is being edited, and the save button works
// only then.
void TfmCompany::UpdateActions()
{
    if (!FContacts)
        return; // still being built
    TfmDbList::UpdateActions();
    const bool editing = Model()->IsEditing();
    actToCategory->setEnabled(!editing && Grid()->CurrentRow() >= 0);
    const bool orgs = Model()->Count() > 0;
    const bool contactEditing = FContacts->IsEditing();
    btnContactAdd->setEnabled(orgs && !contactEditing);
    btnContactDelete->setEnabled(orgs && !contactEditing && grContacts->CurrentRow() >= 0);
    btnContactSave->setEnabled(contactEditing);
}

bool TfmCompany::SaveArchive(QString fileName)
{
    // "orgs" becomes "orgs.tmpl", while "orgs.TMPL" stays as it is, because letter case is
    // ignored.
    if (!fileName.contains(ArchiveExtension, Qt::CaseInsensitive))
        fileName += ArchiveExtension;
    try {
        // The archive is built in memory first, so a failing read from the database leaves an
        // existing file of that name untouched.
        TMemoryStream stream;
        SaveFromBaseToStreamCompanyAll(stream, FDm.DBProj);
        stream.SaveToFile(fileName);
    } catch (const std::exception &e) {
        const QString text = Tr(QStringLiteral("Ошибка при сохранении архива организаций")) + QLatin1Char('\n') + DbErrorText(e);
        if (LogFile)
            LogFile->Write(text);
        QVMessageBox(text, ProgramName, MB_OK | MB_ICONERROR);
        return false;
    }
    QVMessageBox(Tr(QStringLiteral("Архив организаций успешно сохранен.")), ProgramName, MB_OK | MB_ICONINFORMATION);
    return true;
}

bool TfmCompany::LoadArchive(const QString &fileName)
{
    if (!PostContact() || !PostEdit())
        return false;
    // The three ways to fail gather their text here and share one message box: a file of another
    // kind, an ECompanyArchive with its own wording, and other errors, which are also logged when
    // there is a log.
    QString error;
    try {
        if (!LoadFromBaseCompanyAll(fileName, FDm.DBProj))
            error = Tr(QStringLiteral("Файл \"%1\" не является архивом организаций.")).arg(fileName);
    } catch (const ECompanyArchive &e) {
        error = e.Message();
    } catch (const std::exception &e) {
        error = Tr(QStringLiteral("Ошибка при загрузке архива организаций")) + QLatin1Char('\n') + DbErrorText(e);
        if (LogFile)
            LogFile->Write(error);
    }
    if (!error.isEmpty()) {
        QVMessageBox(error, ProgramName, MB_OK | MB_ICONERROR);
        return false;
    }
    FChanged |= CompanyChangedOrg;
    OpenList(Current(QStringLiteral("ID")));
    QVMessageBox(Tr(QStringLiteral("Архив организаций успешно загружен.")), ProgramName, MB_OK | MB_ICONINFORMATION);
    return true;
}

// ---------------------------------------------------------------------------

bool fmCompanyDLG(QWidget *owner, int mode, QString &id, QString &okpoOrName)
{
    // okpoOrName is read as an OKPO on entry and holds the full name after a choice. The OKPO
    // matters only with the id "-1"; after a cancel both stay as they were.
    TfmCompany form(owner, mode, id, okpoOrName);
    form.exec();
    if (form.Apply()) {
        id = form.CurOrgID();
        okpoOrName = form.CurOrgFullName();
    }
    return form.Apply();
}

int SelectOrgan(QString &name, QString &okpo, QString &id, QString &email, const QString &addCaption, bool showChoose,
                bool unused)
{
    (void)unused;
    const QString givenId = id.trimmed().isEmpty() ? QStringLiteral("-1") : id.trimmed();
    TfmCompany form(DefaultOwner(), 0, givenId, okpo);
    form.SetAddCaption(addCaption);
    // Tries the id, then the full name, then the OKPO. With id 12 deleted and a name that still
    // exists, the name decides; if all three fail, the row focused by the constructor stays.
    if (givenId == QStringLiteral("-1") || !form.Locate(QStringLiteral("ID"), givenId)) {
        if (name.trimmed().isEmpty() || !form.Locate(QStringLiteral("FULLNAME"), name))
            form.Locate(QStringLiteral("OKPO"), okpo.trimmed());
    }
    // The actions are found by object name, so these texts have to match the names given to
    // MakeAction in the constructor.
    auto *apply = form.findChild<QAction *>(QStringLiteral("actApply"));
    auto *exit = form.findChild<QAction *>(QStringLiteral("actExit"));
    if (showChoose && !addCaption.isEmpty()) {
        apply->setText(Tr(QStringLiteral("Выбрать")));
        apply->setToolTip(Tr(QStringLiteral("Выбрать")));
    }
    if (!showChoose) {
        apply->setVisible(false);
        exit->setText(Tr(QStringLiteral("Выход")));
        exit->setToolTip(Tr(QStringLiteral("Выход")));
    }
    form.exec();
    if (form.Apply()) {
        name = form.CurOrgFullName();
        okpo = form.OKPOOrg();
        id = form.CurOrgID();
        email = form.Email();
        // The sum carries two answers at once: the choice and the changes made before it.
        return form.Changed() + fmselectOrganOK;
    }
    // Cancelled, but something was saved: if the focus is still on the organisation the caller
    // gave, its name and OKPO may have changed and are handed back. The email is emptied, as it is
    // returned with a choice alone.
    if (form.Changed() != 0 && givenId != QStringLiteral("-1") && form.Current(QStringLiteral("ID")) == givenId) {
        name = form.Current(QStringLiteral("FULLNAME"));
        okpo = form.Current(QStringLiteral("OKPO"));
        id = form.Current(QStringLiteral("ID"));
        email.clear();
    }
    return form.Changed();
}
