/*
 * Builds the two-page import dialog and turns the ticks in its tree into import groups for the
 * caller. The domain page is laid out but switched off; the computer page fills itself with local
 * accounts when it is first opened. Each tree item carries its TQVElement under a private role, so
 * reading the result walks the items into TImportNode copies and leaves the choice of persons to
 * CollectCheckedUsers. Reading the result and enabling Apply both look at the tree of the page in
 * front. The account source can be replaced between construction and the first visit to the
 * computer page.
 */
#include "UfmImportUsers.h"

#include "Translation.h"
#include "UAdminDialogs.h"
#include "UVeil.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Lets a TQVElement travel inside a QVariant, which setData and value need below. The macro has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TQVElement)

namespace {

// UserRole + 1 keeps the element clear of the roles Qt itself reads, such as the caption and the
// check state.
constexpr int ImportElementRole = Qt::UserRole + 1;

// The tree of the dialog as the collection reads it.
TImportNode ImportNodeOf(const QTreeWidgetItem *item)
{
    TImportNode node;
    node.Element = item->data(0, ImportElementRole).value<TQVElement>();
    // Stored as the number of the Qt state: 0 unticked, 1 partly ticked, 2 ticked. A root with one
    // of three accounts ticked gives 1.
    node.Check = int(item->checkState(0));
    for (int i = 0; i < item->childCount(); ++i)
        node.Children.append(ImportNodeOf(item->child(i)));
    return node;
}

} // namespace

TForm2::TForm2(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(Tr(QStringLiteral("Импорт пользователей и организаций")));
    resize(560, 520);
    // The source is only stored here and called on the first visit to the computer page, which
    // leaves SelectUsersToImport time to replace it.
    LocalAccounts = [] { return ListLocalAccounts(); };
    auto *layout = new QVBoxLayout(this);
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("Pages"));

    auto *domain = new QWidget(FPages);
    auto *domainLayout = new QVBoxLayout(domain);
    auto *note = new QLabel(Tr(QStringLiteral("Служба каталогов на этом компьютере недоступна: пользователей можно "
                                              "импортировать со страницы \"Текущий компьютер\".")),
                            domain);
    note->setObjectName(QStringLiteral("lbDomainNote"));
    note->setWordWrap(true);
    domainLayout->addWidget(note);
    auto *form = new QFormLayout;
    auto *serverRow = new QHBoxLayout;
    auto *serverip = new QLineEdit(domain);
    serverip->setObjectName(QStringLiteral("serverip"));
    serverRow->addWidget(serverip);
    serverRow->addWidget(new QPushButton(QStringLiteral("connect"), domain));
    form->addRow(Tr(QStringLiteral("IP адрес контролера домена")), serverRow);
    auto *connection = new QPlainTextEdit(
        QStringLiteral("Provider=ADsDSOObject;Password=;Encrypt Password=False;Mode=Read;Bind Flags=0;ADSI Flag=-2147483648"), domain);
    connection->setMaximumHeight(60);
    form->addRow(Tr(QStringLiteral("Строка подключения")), connection);
    form->addRow(Tr(QStringLiteral("Текущий домен")), new QComboBox(domain));
    domainLayout->addLayout(form);
    auto *loads = new QHBoxLayout;
    loads->addWidget(new QPushButton(Tr(QStringLiteral("Загрузить структуру из  AD")), domain));
    loads->addWidget(new QPushButton(Tr(QStringLiteral("Загрузить пользователей ")), domain));
    domainLayout->addLayout(loads);
    FDomainTree = new QTreeWidget(domain);
    FDomainTree->setHeaderHidden(true);
    domainLayout->addWidget(FDomainTree, 1);
    // findChildren sees what exists at this moment, so the loop comes after the page is built. The
    // note is left enabled to stay readable.
    for (QWidget *w : domain->findChildren<QWidget *>())
        if (w != note)
            w->setEnabled(false);
    FPages->addTab(domain, Tr(QStringLiteral("Контроллер домена")));

    auto *computer = new QWidget(FPages);
    auto *computerLayout = new QVBoxLayout(computer);
    FComputerTree = new QTreeWidget(computer);
    FComputerTree->setObjectName(QStringLiteral("tvComputer"));
    FComputerTree->setHeaderHidden(true);
    computerLayout->addWidget(FComputerTree);
    FPages->addTab(computer, Tr(QStringLiteral("Текущий компьютер")));
    layout->addWidget(FPages, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btApply = new QPushButton(Tr(QStringLiteral("Применить")), this);
    btApply->setObjectName(QStringLiteral("btApply"));
    auto *btExit = new QPushButton(Tr(QStringLiteral("Выход")), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    buttons->addWidget(btApply);
    buttons->addWidget(btExit);
    layout->addLayout(buttons);
    connect(btApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after both tabs are added: addTab already emits currentChanged for the first page,
    // at a time when btApply did not exist yet.
    connect(FPages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1 && !FLocalLoaded)
            LoadLocalAccounts();
        UpdateImportButtons();
    });
    UpdateImportButtons();
}

// Rebuilds the computer tree as one root named after the machine with an item per account. Calling
// it again discards the earlier ticks.
void TForm2::LoadLocalAccounts()
{
    // Set even if no account turns up, so switching between the tabs does not read the list again.
    FLocalLoaded = true;
    FComputerTree->clear();
    QString computer = QHostInfo::localHostName();
    if (computer.isEmpty())
        computer = QStringLiteral("localhost");
    auto *root = new QTreeWidgetItem(FComputerTree, {computer});
    TQVElement rootElement;
    rootElement.Kind = ImportKindRoot;
    rootElement.UnitPath = computer;
    root->setData(0, ImportElementRole, QVariant::fromValue(rootElement));
    // With the auto tristate flag the root follows its accounts, and ticking the root ticks them
    // all.
    root->setFlags(root->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    root->setCheckState(0, Qt::Unchecked);
    for (const TLocalAccount &a : LocalAccounts ? LocalAccounts() : QList<TLocalAccount>()) {
        TQVElement e;
        e.Kind = ImportKindPerson;
        e.AccountName = a.Name;
        e.DisplayName = a.FullName;
        e.UnitPath = computer;
        auto *item = new QTreeWidgetItem(root, {a.Name});
        item->setData(0, ImportElementRole, QVariant::fromValue(e));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    // A root without accounts is taken out of the tree, which leaves it empty and so keeps Apply
    // off.
    if (root->childCount() == 0)
        delete root;
    else
        root->setExpanded(true);
    if (FComputerTree->topLevelItemCount() > 0)
        FComputerTree->setCurrentItem(FComputerTree->topLevelItem(0));
    UpdateImportButtons();
}

QList<TImportGroup> TForm2::Collected() const
{
    QList<TImportGroup> groups;
    const QTreeWidget *tree = FPages->currentIndex() == 1 ? FComputerTree : FDomainTree;
    TImportNode top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top.Children.append(ImportNodeOf(tree->topLevelItem(i)));
    // The roots are entries like any unit: their ticks count.
    for (TImportNode &n : top.Children)
        if (n.Element.Kind == ImportKindRoot)
            n.Element.Kind = 0;
    CollectCheckedUsers(top, groups);
    return groups;
}

void TForm2::UpdateImportButtons()
{
    // Tests for rows, not ticks: Apply may be pressed with nobody ticked, and SelectUsersToImport
    // then returns false.
    const QTreeWidget *tree = FPages->currentIndex() == 1 ? FComputerTree : FDomainTree;
    btApply->setEnabled(tree->topLevelItemCount() > 0);
}

bool SelectUsersToImport(QWidget *owner, QList<TImportGroup> &groups, const std::function<QList<TLocalAccount>()> &accounts)
{
    TForm2 dialog(owner);
    // Must precede the modal run, because the list is read while the dialog is open. An empty
    // function keeps the default source.
    if (accounts)
        dialog.LocalAccounts = accounts;
    if (ShowModalWithVeil(dialog) != QDialog::Accepted)
        return false;
    TAdminBusy busy;
    groups = dialog.Collected();
    return !groups.isEmpty();
}
