/*
 * Shows the contacts of two organisations as a two-level tree and returns the one chosen.
 * LoadContacts rebuilds the model from both organisations, and each contact row carries its data
 * under item roles in column 0, where the other methods read it. Focus changes drive the state of
 * the apply button, and the dialog ends with 1 for a choice or 2 for an exit. SelctContactFromDB
 * runs the dialog and copies the chosen row into the caller's variables while the form still
 * exists.
 */
#include "UfmSelectPodpisPersonDB.h"

#include "Translation.h"
#include "UClassCompany.h"
#include "UDbTableModel.h"
#include "UfmCompany.h"
#include "UfmDbList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Marks a contact row that cannot be chosen, and in ShowOrganisations the lack of an organisation.
// It is text because ids are stored and compared as text in the item roles.
const QString NoContact = QStringLiteral("-1");

// The role names of the digits that open a group key.
QString RoleName(QChar digit)
{
    switch (digit.unicode()) {
    case '1':
        return QStringLiteral("Заказчик");
    case '2':
        return QStringLiteral("Инвестор");
    case '3':
        return QStringLiteral("Генподрядчик");
    case '4':
        return QStringLiteral("Подрядчик");
    case '5':
        return QStringLiteral("Проектировщик");
    default:
        return QString();
    }
}

struct TContactRow {
    QString ComId;
    QString ContactId;
    QString Name;
    QString Dolgn;
};

} // namespace

TfmSelectPodpisPersonDB::TfmSelectPodpisPersonDB(QWidget *owner, TCompany *podryadComp, TCompany *zakazComp,
                                                 TIBDatabase &db, TIBSQL &sq1, TIBSQL &sq2, int contactId)
    : QDialog(owner), PodryadComp(podryadComp), ZakazComp(zakazComp), FDB(db), IBSQL1(sq1), IBSQL2(sq2),
      FContID(QString::number(contactId))
{
    setObjectName(QStringLiteral("fmSelectPodpisPersonDB"));
    setWindowTitle(Tr(QStringLiteral("Выбор подписанта из базы организаций")));
    resize(560, 420);

    FModel = new QStandardItemModel(0, colCount, this);
    FModel->setHorizontalHeaderLabels({Tr(QStringLiteral("Должность")), Tr(QStringLiteral("Инициалы и фамилия"))});
    dxContacts = new QTreeView(this);
    dxContacts->setObjectName(QStringLiteral("dxContacts"));
    dxContacts->setModel(FModel);
    dxContacts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxContacts->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A double click means choose or exit here, so it must not also fold a group.
    dxContacts->setExpandsOnDoubleClick(false);
    dxContacts->setAllColumnsShowFocus(true);
    dxContacts->header()->resizeSection(colDolgn, 220);
    // The filter sees Enter and Escape before the tree handles them.
    dxContacts->installEventFilter(this);
    connect(dxContacts, &QTreeView::doubleClicked, this, [this] { ApplyOrExit(); });
    // Must follow setModel, which gives the view a new selection model.
    connect(dxContacts->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateActions(); });

    btnApply = new QPushButton(Tr(QStringLiteral("Применить")), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnExit = new QPushButton(Tr(QStringLiteral("Выход")), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnOrgList = new QPushButton(Tr(QStringLiteral("Список организаций")), this);
    btnOrgList->setObjectName(QStringLiteral("btnOrgList"));
    // Keeps Enter from pressing a button that merely became the dialog's default.
    for (QPushButton *b : {btnApply, btnExit, btnOrgList})
        b->setAutoDefault(false);
    connect(btnApply, &QPushButton::clicked, this, [this] { ApplyOrExit(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { done(2); });
    connect(btnOrgList, &QPushButton::clicked, this, [this] { ShowOrganisations(); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnOrgList);
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dxContacts, 1);
    layout->addLayout(buttons);

    // The caller's contact can be focused only once the rows exist; if it is not among them, the
    // first contact is taken.
    LoadContacts();
    if (!FocusContact(FContID))
        FocusContact(QString());
    UpdateActions();
}

QString TfmSelectPodpisPersonDB::GroupCaption(const QString &key)
{
    // For example "1ABC" becomes two blanks and "Заказчик ABC", while "7ABC" has no role and comes
    // back as it is.
    const QString role = key.isEmpty() ? QString() : RoleName(key.at(0));
    if (role.isEmpty())
        return key;
    return QStringLiteral("  ") + Tr(role) + QLatin1Char(' ') + key.mid(1);
}

void TfmSelectPodpisPersonDB::AddContacts(TCompany *company, TIBSQL &sq, QChar role)
{
    if (!company)
        return;
    // The object is read again, so the caller sees the stored contacts.
    if (company->ID > 0)
        company->LoadFromBase(company->ID, sq);
    // The leading digit decides both the caption's role and the place among the groups. The full
    // name stands in when the short one is blank.
    const QString key = QString(role) + (company->Name.trimmed().isEmpty() ? company->FullName : company->Name);
    QStandardItem *group = nullptr;
    for (int i = 0; i < FModel->rowCount(); ++i)
        if (FModel->item(i)->data(Qt::UserRole).toString() == key)
            group = FModel->item(i);
    for (int i = 0; i < company->ContactCount(); ++i) {
        const TContact *contact = company->GetContact(i);
        // The group is made with the first contact, so an organisation without contacts leaves no
        // empty group behind.
        if (!group) {
            group = new QStandardItem(GroupCaption(key));
            group->setData(key, Qt::UserRole);
            group->setEditable(false);
            auto *rest = new QStandardItem;
            rest->setEditable(false);
            // Groups in the order of their keys.
            int at = 0;
            while (at < FModel->rowCount() && FModel->item(at)->data(Qt::UserRole).toString() < key)
                ++at;
            FModel->insertRow(at, {group, rest});
            // The span belongs to an existing row, hence after the insertion.
            dxContacts->setFirstColumnSpanned(at, QModelIndex(), true);
        }
        // A contact with id -1 shows a prompt instead of its post; its own post and name still go
        // into the roles.
        const QString contactId = QString::number(contact->id);
        auto *dolgn = new QStandardItem(contactId == NoContact ? Tr(QStringLiteral("Введите контакты")) : contact->dolgn);
        dolgn->setData(contactId, ContactIdRole);
        dolgn->setData(QString::number(company->ID), CompanyIdRole);
        dolgn->setData(contact->name, ContactNameRole);
        dolgn->setData(contact->dolgn, ContactDolgnRole);
        // The phones and e-mails are not part of the list.
        dolgn->setData(QString(), ContactPhoneRole);
        dolgn->setData(QString(), ContactEmailRole);
        dolgn->setData(QString(), CompanyPhoneRole);
        dolgn->setData(QString(), CompanyEmailRole);
        // Only the shown name is trimmed; ContactNameRole keeps it as stored, and that is what the
        // caller receives.
        auto *iof = new QStandardItem(contact->name.trimmed());
        group->appendRow({dolgn, iof});
    }
}

void TfmSelectPodpisPersonDB::LoadContacts()
{
    // Deletes the old items, so item pointers taken before a reload must not be used after it.
    FModel->removeRows(0, FModel->rowCount());
    try {
        // The customer comes first: if reading it throws, the designer is not read, and if the
        // designer fails, the customer's rows stay in the list.
        AddContacts(ZakazComp, IBSQL1, QLatin1Char('1'));
        AddContacts(PodryadComp, IBSQL2, QLatin1Char('5'));
    } catch (const std::exception &e) {
        ShowDbError(e);
    }
    dxContacts->expandAll();
}

bool TfmSelectPodpisPersonDB::FocusContact(const QString &contactId)
{
    for (int g = 0; g < FModel->rowCount(); ++g) {
        QStandardItem *group = FModel->item(g);
        for (int r = 0; r < group->rowCount(); ++r) {
            QStandardItem *row = group->child(r, colDolgn);
            // An empty id matches the first contact row, which is how callers ask for the default
            // focus. An id present in both organisations is found in the upper group.
            if (contactId.isEmpty() || row->data(ContactIdRole).toString() == contactId) {
                dxContacts->setCurrentIndex(row->index());
                return true;
            }
        }
    }
    return false;
}

QStandardItem *TfmSelectPodpisPersonDB::CurrentContact() const
{
    const QModelIndex current = dxContacts->currentIndex();
    // A group row has no parent index, which tells it from a contact row.
    if (!current.isValid() || !current.parent().isValid())
        return nullptr;
    // The focus may be in the name column, but the roles are set on column 0 only.
    return FModel->itemFromIndex(current.siblingAtColumn(colDolgn));
}

bool TfmSelectPodpisPersonDB::CanApply() const
{
    const QStandardItem *row = CurrentContact();
    return row && row->data(ContactIdRole).toString() != NoContact;
}

void TfmSelectPodpisPersonDB::UpdateActions() { btnApply->setEnabled(CanApply()); }

void TfmSelectPodpisPersonDB::ApplyOrExit() { done(CanApply() ? 1 : 2); }

void TfmSelectPodpisPersonDB::ShowOrganisations()
{
    // Both ids are copied out now because LoadContacts below destroys the row.
    const QStandardItem *row = CurrentContact();
    QString orgId = row ? row->data(CompanyIdRole).toString() : NoContact;
    const QString contactId = row ? row->data(ContactIdRole).toString() : QString();
    QString name;
    fmCompanyDLG(this, 0, orgId, name);
    LoadContacts();
    // The emptiness check matters: FocusContact would take an empty id as the first contact and
    // the search by organisation would be skipped.
    if (!contactId.isEmpty() && FocusContact(contactId))
        return UpdateActions();
    for (int g = 0; g < FModel->rowCount(); ++g) {
        QStandardItem *group = FModel->item(g);
        // Every group has at least one contact, and its first child tells the organisation, as the
        // group item itself holds only the key.
        if (group->rowCount() > 0 && group->child(0)->data(CompanyIdRole).toString() == orgId) {
            dxContacts->setCurrentIndex(group->child(0)->index());
            return UpdateActions();
        }
    }
    FocusContact(QString());
    // Called directly as well, since with an empty list FocusContact changes nothing and no focus
    // signal needs to come.
    UpdateActions();
}

bool TfmSelectPodpisPersonDB::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dxContacts && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ApplyOrExit();
            // Consuming the key keeps QDialog from seeing it; its own Escape handling would end
            // with 0 instead of 2.
            return true;
        }
        if (key == Qt::Key_Escape) {
            done(2);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int SelctContactFromDB(TCompany *podryadComp, TCompany *zakazComp, TIBDatabase &db, TIBSQL &sq1, TIBSQL &sq2,
                       int &contactId, QString &name, QString &dolgn, QString &phone, QString &email)
{
    TfmSelectPodpisPersonDB form(DefaultOwner(), podryadComp, zakazComp, db, sq1, sq2, contactId);
    // Closed any other way than by choosing: 2, as "Выход".
    if (form.exec() != 1)
        return 2;
    // The row belongs to the form's model, so its data must be copied before the form goes out of
    // scope. The output arguments are untouched on every path that returns 2.
    const QStandardItem *row = form.CurrentContact();
    if (!row)
        return 2;
    contactId = row->data(ContactIdRole).toInt();
    name = row->data(ContactNameRole).toString();
    dolgn = row->data(ContactDolgnRole).toString();
    phone = row->data(ContactPhoneRole).toString();
    if (phone.isEmpty())
        phone = row->data(CompanyPhoneRole).toString();
    email = row->data(ContactEmailRole).toString();
    if (email.isEmpty())
        email = row->data(CompanyEmailRole).toString();
    return 1;
}
