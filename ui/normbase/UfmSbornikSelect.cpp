/*
 * Builds a two-level check tree from the LISTBOOK and BOOK tables and turns its ticked book nodes
 * into a list of book codes. A node holds no code apart from its text: LoadBaseTree writes the
 * short code before the first ".", and SetCheckedSborniks and GetCheckedSborniks both read it back
 * through BookOfNode. The constructor fills the tree, so ticks can be set right after it, before
 * the dialog is run. After it closes, Apply tells whether the ticks count.
 */
#include "UfmSbornikSelect.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassObosnovVEZ.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The book part of the full code of the text before a node's first ".".
QString BookOfNode(const QTreeWidgetItem *node)
{
    // A text such as "E1. Works. Part 2" gives "E1"; later dots in the name do not matter, and a
    // text without a dot is taken whole.
    const QString text = node->text(0).section(QLatin1Char('.'), 0, 0).trimmed();
    return TObosnovVEZ::GetBook(TObosnovVEZ::MakeFullObosnov(text));
}

} // namespace

TfmSbornikSelect::TfmSbornikSelect(QWidget *parent, TIBDatabase &db, int lang) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSbornikSelect"));
    setWindowTitle(Tr(QStringLiteral("Выбор сборников")));
    resize(520, 560);
    auto *layout = new QVBoxLayout(this);
    cht_Base = new QTreeWidget(this);
    cht_Base->setObjectName(QStringLiteral("cht_Base"));
    cht_Base->setColumnCount(1);
    cht_Base->setHeaderHidden(true);
    layout->addWidget(cht_Base, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *btnApply = new QPushButton(Tr(QStringLiteral("Применить")), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    auto *btnCancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // FApply is set here alone, so Cancel, Esc and the window's close button leave it false.
    connect(btnApply, &QPushButton::clicked, this, [this] {
        FApply = true;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadBaseTree(db, lang);
}

void TfmSbornikSelect::LoadBaseTree(TIBDatabase &db, int lang)
{
    TIBSQL families(db);
    TIBSQL books(db);
    // Both queries keep the Russian name at position 1 and the Ukrainian one at 2, so `lang` picks
    // the column by the same rule in each.
    families.SetSQL(QStringLiteral("select TPBOOK, NAME, NAMEUA from LISTBOOK order by TPBOOK"));
    books.SetSQL(QStringLiteral("select OBOSNOV, NAMERU, NAMEUA from BOOK where TPBOOK = :TPBOOK order by OBOSNOV"));
    families.ExecQuery();
    while (!families.Eof()) {
        auto *family = new QTreeWidgetItem(cht_Base);
        family->setText(0, families.Fields(lang == 1 ? 2 : 1).AsString().trimmed());
        // The tristate flag passes a tick on the family down to its books and derives the family's
        // own state from them.
        family->setFlags(family->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        family->setCheckState(0, Qt::Unchecked);
        // One query object serves all families: it is closed, given the next TPBOOK and run again.
        books.Close();
        books.ParamByName(QStringLiteral("TPBOOK")).SetInteger(families.Fields(0).AsInteger());
        books.ExecQuery();
        while (!books.Eof()) {
            auto *book = new QTreeWidgetItem(family);
            book->setText(0, TObosnovVEZ::MakeShortObosnov(books.Fields(0).AsString().trimmed()).trimmed()
                                 + QStringLiteral(". ") + books.Fields(lang == 1 ? 2 : 1).AsString().trimmed());
            book->setFlags(book->flags() | Qt::ItemIsUserCheckable);
            book->setCheckState(0, Qt::Unchecked);
            books.Next();
        }
        books.Close();
        families.Next();
    }
    families.Close();
}

void TfmSbornikSelect::SetCheckedSborniks(const QStringList &codes)
{
    QStringList left = codes;
    for (int f = 0; f < cht_Base->topLevelItemCount(); ++f) {
        QTreeWidgetItem *family = cht_Base->topLevelItem(f);
        for (int b = 0; b < family->childCount(); ++b) {
            QTreeWidgetItem *book = family->child(b);
            const qsizetype at = left.indexOf(BookOfNode(book));
            if (at >= 0) {
                book->setCheckState(0, Qt::Checked);
                // A matched code is used up, so a code listed once ticks the first node that has
                // it and a second such node stays as it was. Codes without a node are ignored, and
                // existing ticks are not cleared.
                left.removeAt(at);
            }
        }
    }
}

// The list is rebuilt on each call and returned by reference, so a caller that needs it after the
// next call or after the dialog's end must copy it.
const QStringList &TfmSbornikSelect::GetCheckedSborniks()
{
    FChecked.clear();
    for (int f = 0; f < cht_Base->topLevelItemCount(); ++f) {
        QTreeWidgetItem *family = cht_Base->topLevelItem(f);
        for (int b = 0; b < family->childCount(); ++b) {
            QTreeWidgetItem *book = family->child(b);
            if (book->checkState(0) != Qt::Checked)
                continue;
            const QString code = BookOfNode(book);
            if (!code.isEmpty() && TObosnovVEZ::CheckObosnov(code))
                FChecked << code;
        }
    }
    return FChecked;
}
