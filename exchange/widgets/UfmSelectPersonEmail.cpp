/*
 * Loads an organisation's contacts from the projects database and lets the user pick one that has
 * an e-mail address. LoadPersonEmailRows supplies the rows, the dialog sorts and shows them, and
 * the caller reads Current() after acceptance. The tree holds display text only; the full record
 * is found through the row number, so tree and FRows must stay in the same order.
 */
#include "UfmSelectPersonEmail.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UdmData.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

TfmSelectPersonEmail::TfmSelectPersonEmail(QWidget *owner, const QString &companyId, std::vector<TPersonEmailRow> rows)
    : QDialog(owner), FCompanyId(companyId), FRows(std::move(rows))
{
    setObjectName(QStringLiteral("fmSelectPersonEmail"));
    setWindowTitle(Tr(QStringLiteral("Выбор Email")));
    resize(560, 320);
    // Sorting has to come before the tree is filled, because Current() uses the tree row as an
    // index into FRows. The stable sort keeps contacts with equal names in the order they were
    // passed in.
    std::stable_sort(FRows.begin(), FRows.end(), [](const TPersonEmailRow &a, const TPersonEmailRow &b) {
        return QString::localeAwareCompare(a.Fio, b.Fio) < 0;
    });
    grContacts = new QTreeWidget(this);
    grContacts->setObjectName(QStringLiteral("DBGridEh1"));
    grContacts->setRootIsDecorated(false);
    grContacts->setHeaderLabels(
        {Tr(QStringLiteral("Должность")), Tr(QStringLiteral("Инициалы и фамилия")), QStringLiteral("Email")});
    for (const TPersonEmailRow &r : FRows)
        new QTreeWidgetItem(grContacts, {r.Dolgn, r.Fio, r.Email});
    grContacts->header()->setSectionResizeMode(QHeaderView::Stretch);
    btSelect = new QPushButton(Tr(QStringLiteral("Выбрать")), this);
    btSelect->setObjectName(QStringLiteral("btSelect"));
    auto *exit = new QPushButton(Tr(QStringLiteral("Выход")), this);
    exit->setObjectName(QStringLiteral("btExit"));
    connect(btSelect, &QPushButton::clicked, this, [this] { Choose(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(grContacts, &QTreeWidget::itemDoubleClicked, this, [this] { Choose(); });
    connect(grContacts, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSelect);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grContacts, 1);
    layout->addLayout(buttons);
    if (grContacts->topLevelItemCount() > 0)
        grContacts->setCurrentItem(grContacts->topLevelItem(0));
    // Called directly as well, since with no contacts no current item is set and the signal would
    // not disable the button.
    UpdateButtons();
}

TPersonEmailRow TfmSelectPersonEmail::Current() const
{
    const int row = grContacts->currentItem() ? grContacts->indexOfTopLevelItem(grContacts->currentItem()) : -1;
    return row >= 0 && row < static_cast<int>(FRows.size()) ? FRows[row] : TPersonEmailRow{};
}

void TfmSelectPersonEmail::UpdateButtons() { btSelect->setEnabled(!Current().Email.trimmed().isEmpty()); }

void TfmSelectPersonEmail::Choose()
{
    if (!Current().Email.trimmed().isEmpty())
        accept();
}

void TfmSelectPersonEmail::keyPressEvent(QKeyEvent *event)
{
    // Enter goes through Choose(), so it does nothing on a contact without an address instead of
    // pressing a default button of the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Choose();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::vector<TPersonEmailRow> LoadPersonEmailRows(const QString &companyId)
{
    std::vector<TPersonEmailRow> rows;
    // Without a connected projects database the result is an empty list, not an error.
    if (!dmData || !dmData->DBProj.Connected())
        return rows;
    const std::unique_ptr<TIBSQL> q = dmData->IBSQL_dbProjCreate();
    q->SetSQL(QStringLiteral("select id, name, email, dolgn from contacts where id_company = :id_company"));
    bool numeric = false;
    // The identifier arrives as text; one that is not a whole number ("12a" or empty) gives an
    // empty list and the query is not run.
    const qint64 id = companyId.trimmed().toLongLong(&numeric);
    if (!numeric)
        return rows;
    q->ParamByName(QStringLiteral("id_company")).SetInteger(id);
    q->ExecQuery();
    while (!q->Eof()) {
        rows.push_back({q->FieldByName(QStringLiteral("ID")).AsString(), q->FieldByName(QStringLiteral("NAME")).AsString(),
                        q->FieldByName(QStringLiteral("DOLGN")).AsString(),
                        q->FieldByName(QStringLiteral("EMAIL")).AsString()});
        q->Next();
    }
    q->Close();
    return rows;
}
