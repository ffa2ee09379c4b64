/*
 * Lets the user pick a destination folder from a tree read out of the program data and hands it
 * back through public fields. The caller sets FFolderDestCode and FFolderExclude between
 * construction and exec, because the tree is built only when the window is shown. After that the
 * destination fields follow the tree's current item, and a folder created on the way becomes the
 * current one. Apply, not the result of exec, tells whether the choice was confirmed.
 */
#include "UfmProjectMove.h"

#include "Translation.h"
#include "UConstStr.h"
#include "UManagerProgData.h"
#include "UfmManagerCreateFolder.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Holds CodeSelf of the folder, the value that ends up in FFolderDestCode.
constexpr int CodeRole = Qt::UserRole + 1;
// Holds UCode of the folder, which CreateFolder passes on to a folder made under it.
constexpr int OwnerRole = Qt::UserRole + 2;

// codePar counts only for a root, so callers may pass 0 for nested folders; a root's icon ignores
// the expanded state.
QIcon FolderIcon(int codePar, bool root, bool expanded)
{
    QStyle *style = QApplication::style();
    if (root)
        return style->standardIcon(codePar == 3 ? QStyle::SP_DriveNetIcon : QStyle::SP_DirHomeIcon);
    return style->standardIcon(expanded ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
}

} // namespace

TfmProjectMove::TfmProjectMove(QWidget *owner, TManagerProgData &data, const QString &projectNames,
                               const QString &fileName)
    : QDialog(owner), FData(data)
{
    setObjectName(QStringLiteral("fmProjectMove"));
    setWindowTitle(Tr(QStringLiteral("Перемещение проектов")));
    auto *layout = new QVBoxLayout(this);
    lbMove = new QLabel(Tr(QStringLiteral("Переместить выделенные проекты в папку")), this);
    lbMove->setObjectName(QStringLiteral("lbMove"));
    layout->addWidget(lbMove);
    tvFolders = new QTreeWidget(this);
    tvFolders->setObjectName(QStringLiteral("tvFolders"));
    tvFolders->setHeaderHidden(true);
    layout->addWidget(tvFolders, 1);
    lbProjectName = new QLabel(Tr(QStringLiteral("Имя проекта")), this);
    lbProjectName->setObjectName(QStringLiteral("lbProjectName"));
    layout->addWidget(lbProjectName);
    e_ProjName = new QLineEdit(this);
    e_ProjName->setObjectName(QStringLiteral("e_ProjName"));
    e_ProjName->setReadOnly(true);
    e_ProjName->setText(projectNames);
    e_ProjName->setToolTip(projectNames);
    layout->addWidget(e_ProjName);
    e_filename = new QLineEdit(this);
    e_filename->setObjectName(QStringLiteral("e_filename"));
    e_filename->setReadOnly(true);
    e_filename->setText(fileName);
    e_filename->setVisible(!fileName.isEmpty());
    layout->addWidget(e_filename);

    auto *buttons = new QHBoxLayout;
    btnCreateFolder = new QPushButton(Tr(QStringLiteral("Создать папку")), this);
    btnCreateFolder->setObjectName(QStringLiteral("btnCreateFolder"));
    btnOk = new QPushButton(Tr(QStringLiteral("Переместить")), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnCreateFolder);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnCreateFolder, &QPushButton::clicked, this, &TfmProjectMove::CreateFolder);
    // Apply turns true only here, so Cancel, Escape and closing the window leave it false.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        Apply = true;
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The item is null when the tree loses its current item; the last destination is then kept.
    connect(tvFolders, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        FFolderDestName = item->text(0);
        FFolderDestCode = item->data(0, CodeRole).toInt();
    });
    // Both signals share one signature, so one handler serves them. Roots are skipped to keep
    // their drive or home icon.
    for (auto signal : {&QTreeWidget::itemExpanded, &QTreeWidget::itemCollapsed})
        connect(tvFolders, signal, this, [](QTreeWidgetItem *item) {
            if (item->parent())
                item->setIcon(0, FolderIcon(0, false, item->isExpanded()));
        });
    resize(460, 520);
}

void TfmProjectMove::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Building here rather than in the constructor lets fmFolderModeDlg set the preset and the
    // excluded folder on the finished object first.
    BuildTree();
}

void TfmProjectMove::BuildTree()
{
    // Clearing and selecting would otherwise fire currentItemChanged and change the destination
    // halfway through the build. As the handler is silent here, the destination fields are filled
    // by hand at the end.
    const QSignalBlocker block(tvFolders);
    tvFolders->clear();
    const int preset = FFolderDestCode;
    QTreeWidgetItem *selected = nullptr;
    // A std::function because the lambda has to call itself for the children.
    std::function<void(QTreeWidgetItem *, const TFolderNode &)> add = [&](QTreeWidgetItem *parent,
                                                                          const TFolderNode &node) {
        // Returning before the children are visited drops the whole subtree, so a folder cannot be
        // moved into itself or below itself.
        if (node.Data.CodeSelf == FFolderExclude)
            return;
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvFolders);
        item->setText(0, node.Text);
        item->setIcon(0, FolderIcon(node.Data.CodePar, parent == nullptr, false));
        item->setData(0, CodeRole, node.Data.CodeSelf);
        item->setData(0, OwnerRole, node.Data.UCode);
        if (node.Data.CodeSelf == preset)
            selected = item;
        for (const auto &child : node.Children)
            add(item, *child);
    };
    try {
        // A root whose CodePar is 2 is passed over together with everything under it.
        for (const auto &root : FData.LoadFolderRoots())
            if (root->Data.CodePar != 2)
                add(nullptr, *root);
    } catch (const std::exception &e) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при загрузке папок проектов.")) + QLatin1Char('\n') +
                         QString::fromUtf8(e.what()),
                     ProgramName, MB_ICONERROR);
    }
    // Falls back to the first root when the preset is not in the tree. With preset and exclusion
    // both 7, as fmFolderModeDlg sets them, node 7 is left out before the comparison, so the first
    // root is selected.
    if (!selected)
        selected = tvFolders->topLevelItem(0);
    // Null when the tree is empty, for example after a failed load; the destination fields then
    // keep their values.
    if (selected) {
        tvFolders->scrollToItem(selected);
        tvFolders->setCurrentItem(selected);
        FFolderDestName = selected->text(0);
        FFolderDestCode = selected->data(0, CodeRole).toInt();
    }
}

void TfmProjectMove::CreateFolder()
{
    QTreeWidgetItem *parent = tvFolders->currentItem() ? tvFolders->currentItem() : tvFolders->topLevelItem(0);
    if (!parent)
        return;
    TfmManagerCreateFolder dialog(this, TfmManagerCreateFolder::ModeFolder, Tr(QStringLiteral("Создание папки")),
                                  Tr(QStringLiteral("Введите наименование новой папки")));
    dialog.exec();
    if (!dialog.Apply)
        return;
    // CodeSelf carries the parent's code into the call, not the new folder's; the new code is what
    // CreateFolder returns.
    CDataFolder folder;
    folder.CodeSelf = parent->data(0, CodeRole).toInt();
    folder.UCode = parent->data(0, OwnerRole).toInt();
    int code = 0;
    try {
        code = FData.CreateFolder(folder, dialog.FolderName(), false);
    } catch (const std::exception &e) {
        QVMessageBox(QString::fromUtf8(e.what()), ProgramName, MB_ICONERROR);
        return;
    }
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, dialog.FolderName());
    item->setIcon(0, FolderIcon(0, false, false));
    item->setData(0, CodeRole, code);
    item->setData(0, OwnerRole, folder.UCode);
    // The signals are live here, so this makes the new folder the destination. Text and code must
    // be set before it, since the handler reads them at once.
    tvFolders->setCurrentItem(item);
}

bool fmFolderModeDlg(QWidget *owner, TManagerProgData &data, int &folderCode, const QString &names,
                     const QString &fileName)
{
    TfmProjectMove dialog(owner, data, names, fileName);
    dialog.lbProjectName->setText(Tr(QStringLiteral("Имя папки:")));
    dialog.lbMove->setText(Tr(QStringLiteral("Выберите папку для перемещения")));
    dialog.setWindowTitle(Tr(QStringLiteral("Перемещение папки")));
    dialog.lbProjectName->hide();
    dialog.e_ProjName->hide();
    // The same code is excluded and preset: the folder being moved cannot be its own target.
    dialog.FFolderExclude = folderCode;
    dialog.FFolderDestCode = folderCode;
    dialog.exec();
    // folderCode is both input and output, and keeps the moved folder's code unless the user
    // confirmed.
    if (dialog.Apply)
        folderCode = dialog.FFolderDestCode;
    return dialog.Apply;
}
