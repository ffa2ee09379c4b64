/*
 * Lets the user reorder, delete and open the favourite price collections. The dialog works on
 * FList, its own copy of the user's list, and FSelected is the index of the chosen entry in it.
 * Each edit changes FList first, then has Rebuild draw the tree anew from it and marks the list as
 * modified. Save puts the copy into the current user's settings and stores them, and reject asks
 * about unsaved edits before the dialog goes. FLoading keeps the signals that redrawing causes
 * from being taken for the user's actions.
 */
#include "UfmFavouriteDB.h"

#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UShellSlots.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QToolButton *ToolButton(QWidget *owner, const char *name, const QString &text, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(text);
    b->setIcon(QApplication::style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

} // namespace

// Splits at the first colon, then splits the names at the first '@'. "5 : A@B" gives code "5" with
// name "B" for language 1 and "A" for any other; "5 : A" gives "A" for both, since a missing name
// is replaced by the other one. An entry without a colon is all code and has an empty name. Colons
// after the first stay in the name.
TFavRec FavouriteEntry(const QString &entry, int lang)
{
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    TFavRec rec;
    rec.Obosnov = (colon < 0 ? entry : entry.left(colon)).trimmed();
    const QString names = colon < 0 ? QString() : entry.mid(colon + 1);
    const qsizetype at = names.indexOf(QLatin1Char('@'));
    const QString ru = (at < 0 ? names : names.left(at)).trimmed();
    const QString ua = (at < 0 ? QString() : names.mid(at + 1)).trimmed();
    rec.Name = lang == 1 ? (ua.isEmpty() ? ru : ua) : (ru.isEmpty() ? ua : ru);
    return rec;
}

TfmFavouriteDB::TfmFavouriteDB(QWidget *owner, int lang) : QDialog(owner), FLang(lang)
{
    setObjectName(QStringLiteral("fmFavouriteDB"));
    setWindowTitle(Tr(QStringLiteral("Избранное")));
    resize(460, 420);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbFav"));
    btnFavUp = ToolButton(bar, "btnFavUp", Tr(QStringLiteral("Переместить вверх")), QStyle::SP_ArrowUp);
    btnFavUp->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnFavDown = ToolButton(bar, "btnFavDown", Tr(QStringLiteral("Переместить вниз")), QStyle::SP_ArrowDown);
    btnFavDown->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnFavDel = ToolButton(bar, "btnFavDel", Tr(QStringLiteral("Удалить")), QStyle::SP_TrashIcon);
    btnSave = ToolButton(bar, "btnSave", Tr(QStringLiteral("Сохранить")), QStyle::SP_DialogSaveButton);
    chbox_FavSort = new QCheckBox(Tr(QStringLiteral("Автосортировка")), bar);
    chbox_FavSort->setObjectName(QStringLiteral("chbox_FavSort"));
    bar->addWidget(btnFavUp);
    bar->addWidget(btnFavDown);
    bar->addSeparator();
    bar->addWidget(btnFavDel);
    bar->addWidget(btnSave);
    bar->addSeparator();
    bar->addWidget(chbox_FavSort);

    vtKoef = new QTreeWidget(this);
    vtKoef->setObjectName(QStringLiteral("vtKoef"));
    vtKoef->setColumnCount(3);
    vtKoef->setHeaderLabels({QString(), Tr(QStringLiteral("Обоснование")), Tr(QStringLiteral("Наименование"))});
    vtKoef->setRootIsDecorated(false);
    vtKoef->setSelectionBehavior(QAbstractItemView::SelectRows);
    vtKoef->setWordWrap(true);
    // Rows of even index blue-grey, odd ones white.
    QPalette rows = vtKoef->palette();
    rows.setColor(QPalette::Base, QColor(228, 236, 247));
    rows.setColor(QPalette::AlternateBase, Qt::white);
    vtKoef->setPalette(rows);
    vtKoef->setAlternatingRowColors(true);
    vtKoef->header()->resizeSection(0, 20);
    vtKoef->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    vtKoef->header()->resizeSection(1, 120);
    vtKoef->header()->resizeSection(2, 270);
    vtKoef->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; "
                                         "border-bottom: 1px solid #d0d0d0; }"
                                         "QTreeView::item:selected { background: #3366aa; color: white; }"));

    btnClose = new QPushButton(Tr(QStringLiteral("Выход (ESC)")), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnGo = new QPushButton(Tr(QStringLiteral("Перейти (F2)")), this);
    btnGo->setObjectName(QStringLiteral("btnGo"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    btnGo->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnGo);
    bottom->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(vtKoef, 1);
    layout->addLayout(bottom);

    connect(btnFavUp, &QToolButton::clicked, this, [this] { FavUp(); });
    connect(btnFavDown, &QToolButton::clicked, this, [this] { FavDown(); });
    connect(btnFavDel, &QToolButton::clicked, this, [this] { FavDel(); });
    connect(btnSave, &QToolButton::clicked, this, [this] { Save(); });
    connect(chbox_FavSort, &QCheckBox::toggled, this, [this] { SortChanged(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnGo, &QPushButton::clicked, this, [this] { Go(); });
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, btnGo, &QPushButton::click);
    connect(vtKoef, &QTreeWidget::itemDoubleClicked, this, [this] { Go(); });
    connect(vtKoef, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // Rebuild clears the tree and sets the current row, which both change the current item.
        // Without this test the handler would call Rebuild again from inside Rebuild.
        if (FLoading || !item)
            return;
        FSelected = vtKoef->indexOfTopLevelItem(item);
        Rebuild();
    });

    chbox_FavSort->setChecked(CurUser().FavSbornikSort);
    FList = CurUser().FavoriteSbornki;
    // Lowered only after the checkbox and the list are filled; from here on, signals count as the
    // user's.
    FLoading = false;
    Rebuild();
    SetModified(false);
}

void TfmFavouriteDB::Rebuild()
{
    // The value found is put back at the end, so a call made while loading is on does not switch
    // it off early.
    const bool loading = FLoading;
    FLoading = true;
    vtKoef->clear();
    const QIcon check = QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
    for (int i = 0; i < FList.size(); ++i) {
        // Rows are added in list order and none is skipped, so a row's index is also its index in
        // FList. The selection handler relies on that.
        const TFavRec rec = FavouriteEntry(FList[i], FLang);
        auto *item = new QTreeWidgetItem(vtKoef, {QString(), rec.Obosnov, rec.Name});
        if (i == FSelected) {
            item->setIcon(0, check);
            vtKoef->setCurrentItem(item);
        }
    }
    FLoading = loading;
    UpdateActions();
}

void TfmFavouriteDB::UpdateActions()
{
    // Moving entries by hand is offered only while automatic sorting is off.
    const bool manual = !chbox_FavSort->isChecked();
    btnFavUp->setEnabled(manual);
    btnFavDown->setEnabled(manual);
    btnSave->setEnabled(FModified);
}

void TfmFavouriteDB::SetModified(bool value)
{
    FModified = value;
    UpdateActions();
}

void TfmFavouriteDB::FavUp()
{
    // The first row has nothing above it, and an index outside the list means no entry is chosen.
    if (FSelected < 1 || FSelected >= FList.size())
        return;
    FList.swapItemsAt(FSelected, FSelected - 1);
    // The selection follows the moved entry: after a move from row 2, the same entry is selected
    // at row 1.
    --FSelected;
    Rebuild();
    SetModified(true);
}

void TfmFavouriteDB::FavDown()
{
    // With three entries index 2 is refused, as it has no row below. An empty list makes the limit
    // -1, so every index is refused.
    if (FSelected < 0 || FSelected >= FList.size() - 1)
        return;
    FList.swapItemsAt(FSelected, FSelected + 1);
    ++FSelected;
    Rebuild();
    SetModified(true);
}

void TfmFavouriteDB::FavDel()
{
    if (FSelected < 0 || FSelected >= FList.size())
        return;
    // FSelected stays as it is, so the next entry slides under the selection: deleting 1 of 0, 1,
    // 2 selects the former 2. After deleting the last entry the index equals the list size;
    // Rebuild then marks no row, and moving, deleting and Go return early until a row is chosen.
    FList.removeAt(FSelected);
    Rebuild();
    SetModified(true);
}

void TfmFavouriteDB::SortChanged()
{
    if (FLoading)
        return;
    TUserParams &user = CurUser();
    user.FavSbornikSort = chbox_FavSort->isChecked();
    if (user.FavSbornikSort)
        user.SortFavSborniki();
    UpdateActions();
}

bool TfmFavouriteDB::Save()
{
    TUserParams &user = CurUser();
    const QStringList before = user.FavoriteSbornki;
    // SaveCurUserParams takes no list and stores what CurUser holds, so the edited list has to be
    // in place before the call.
    user.FavoriteSbornki = FList;
    try {
        SaveCurUserParams();
    } catch (const std::exception &e) {
        // The list in memory stays as it was stored: the editor keeps the
        // unsaved copy and its mark.
        user.FavoriteSbornki = before;
        LogFile->Write(QStringLiteral("TfmFavouriteDB.Save: ") + QString::fromUtf8(e.what()));
        QVMessageBox(Tr(QStringLiteral("Не удалось сохранить список \"Избранное\".")) + QLatin1Char('\n') +
                         QString::fromUtf8(e.what()),
                     ProgramName, MB_OK | MB_ICONERROR);
        return false;
    }
    // Reached only after the list has been stored, so the other windows are not redrawn for a
    // failed save.
    if (ShellSlots().RedrawMDIChildren)
        ShellSlots().RedrawMDIChildren();
    SetModified(false);
    return true;
}

void TfmFavouriteDB::Go()
{
    if (FSelected < 0 || FSelected >= FList.size())
        return;
    const QString code = FavouriteEntry(FList[FSelected], FLang).Obosnov;
    if (ShellSlots().OpenNormBaseByObosnov)
        ShellSlots().OpenNormBaseByObosnov(code);
    // Closing a visible dialog runs reject, so with unsaved edits the question comes after the
    // jump, and Cancel keeps the editor open.
    close();
}

// Esc, the close button and the title bar all end here. "No" drops the edits with the dialog's
// copy, while Cancel or a failed save leaves the dialog open with the edits intact.
void TfmFavouriteDB::reject()
{
    if (FModified) {
        const int answer = QVMessageBox(Tr(QStringLiteral("Список \"Избранное\" был отредактирован.")) +
                                            QStringLiteral(" \n") + Tr(QStringLiteral("Сохранить изменений?")),
                                        ProgramName, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES && !Save())
            return;
    }
    QDialog::reject();
}

void FavouritesEdit(QWidget *owner, int lang)
{
    // exec returns only when the dialog has closed, so the form can live on the stack.
    TfmFavouriteDB form(owner, lang);
    form.exec();
}
