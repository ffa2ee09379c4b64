/*
 * Shows the composition of an automation estimate and hands the user's choice over in one step.
 * LoadData copies the estimate into the widgets and remembers which tables were filled at that
 * moment; ApplyClick collects the widgets into a TASUTPComposition and passes it, together with
 * the remembered flags, to ApplyASUTPComposition. Nothing is written to the estimate in between,
 * so cancelling needs no undo. The kind decides the title, whether the number and name can be
 * edited, and whether their text is checked before applying.
 */
#include "UfmSmetaASUTCreate.h"
#include "UtilWidgets.h"

#include "UClassSmeta.h"
#include "UClassSmetaASUTP.h"
#include "USmetaASUTPRules.h"
#include "Translation.h"
#include "Win1251.h"
#include "fmQVMessageBoxU.h"
#include "UConstStr.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

} // namespace

TfmSmetaASUTCreate::TfmSmetaASUTCreate(QWidget *owner, TSmetaASUTP *smeta, int kind)
    : QDialog(owner), FKind(kind), FSmt(smeta)
{
    setObjectName(QStringLiteral("fmSmetaASUTCreate"));
    BuildUi();
    LoadData();
}

void TfmSmetaASUTCreate::BuildUi()
{
    auto *main = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    e_Num = Named(new QLineEdit(this), "e_Num");
    e_Name = Named(new QLineEdit(this), "e_Name");
    form->addRow(Tr(QStringLiteral("Номер сметы")), e_Num);
    form->addRow(Tr(QStringLiteral("Наименование")), e_Name);
    main->addLayout(form);

    auto *group = Named(new QGroupBox(Tr(QStringLiteral("Включить части в смету")), this), "gbTables");
    auto *tables = new QVBoxLayout(group);
    // The index t ties together the object name, the price list table, the check box, the filled
    // flag and the entry in the choice. The order must stay the same in all of them.
    const char *names[] = {"chbox_t1", "chbox_t2", "chbox_t3"};
    for (int t = 0; t < 3; ++t) {
        // The price list's own table names, as the interface shows them.
        chbox_t[size_t(t)] = Named(new QCheckBox(Tr(ASUTP_TableName(0, t)), group), names[t]);
        tables->addWidget(chbox_t[size_t(t)]);
    }
    main->addWidget(group);

    chboxIsNotNDSObject =
        Named(new QCheckBox(Tr(QStringLiteral("Не является объектом НДС (п. 186.3 НКУ)")), this), "chboxIsNotNDSObject");
    chKoeffDC = Named(new QCheckBox(Tr(QStringLiteral("Применить договорной коэффициент к смете")), this), "chKoeffDC");
    main->addWidget(chboxIsNotNDSObject);
    main->addWidget(chKoeffDC);

    pnlWarning = Named(new QLabel(this), "pnlWarning");
    pnlWarning->setWordWrap(true);
    pnlWarning->setStyleSheet(QStringLiteral("color: red;"));
    main->addWidget(pnlWarning);

    auto *buttons = new QHBoxLayout;
    btnApply = Named(new QPushButton(Tr(QStringLiteral("Применить (F2)")), this), "btnApply");
    btnCancel = Named(new QPushButton(Tr(QStringLiteral("Отмена (ESC)")), this), "btnCancel");
    // In a QDialog, Enter presses an auto-default button even when the focus is in a text field.
    // With this off for both buttons, Enter in a field neither applies nor cancels.
    btnApply->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    main->addLayout(buttons);
    connect(btnApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        FApply = false;
        reject();
    });
    // F2 goes through the button's click, so it follows the same path as the mouse and does
    // nothing while the button is disabled.
    new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { btnApply->click(); });
    // Only the width is meant seriously; the layout's minimum size raises the height to what the
    // contents need.
    resize(520, 10);
}

void TfmSmetaASUTCreate::LoadData()
{
    setWindowTitle(Tr(FKind == 0 ? QStringLiteral("Создание сметы на АСУТП")
                                 : QStringLiteral("Редактирование состава сметы на АСУТП")));
    // Without an estimate the dialog still opens with its title, but the fields stay empty and
    // ApplyClick returns at once.
    if (!FSmt)
        return;
    e_Num->setText(FSmt->Num);
    e_Name->setText(FSmt->NameStrojka);
    e_Num->setEnabled(FKind == 0);
    e_Name->setEnabled(FKind == 0);
    // These flags are the state before the user touches the boxes. They are kept apart from the
    // ticks because applying needs both the old and the new composition.
    const TASUTPTableFlags filled = ASUTPTablesFilled(*FSmt);
    FStateCh1 = filled[0];
    FStateCh2 = filled[1];
    FStateCh3 = filled[2];
    for (int t = 0; t < 3; ++t)
        chbox_t[size_t(t)]->setChecked(filled[size_t(t)]);
    chboxIsNotNDSObject->setChecked(FSmt->get_IsNotNDSObject());
    // Starts unticked whatever the estimate holds, so KoeffDC in the choice is true only when the
    // user ticked it in this run.
    chKoeffDC->setChecked(false);
    // An estimate without a project passes -1 as its type. An empty warning hides the label.
    const QString warning = ASUTPWarningText(FSmt->Project ? FSmt->Project->get_TypeSmeta() : -1);
    pnlWarning->setText(warning);
    pnlWarning->setVisible(!warning.isEmpty());
}

void TfmSmetaASUTCreate::ApplyClick()
{
    if (!FSmt)
        return;
    // The check covers only creation, since with another kind both fields are disabled and keep
    // the text loaded from the estimate.
    if (FKind == 0) {
        // What the database cannot hold is refused before anything changes.
        for (const QLineEdit *box : {e_Num, e_Name})
            if (!CanEncodeWin1251(box->text())) {
                const QString caption = box == e_Num ? Tr(QStringLiteral("Номер сметы"))
                                                     : Tr(QStringLiteral("Наименование"));
                QVMessageBox(Tr(QStringLiteral("Поле \"%1\" содержит символы, которые невозможно сохранить в базе "
                                               "данных."))
                                 .arg(caption),
                             ProgramName, MB_OK | MB_ICONERROR);
                // The dialog stays open with FApply still false, so the text can be corrected and
                // applied again.
                return;
            }
    }
    TASUTPComposition choice;
    for (int t = 0; t < 3; ++t)
        choice.Tables[size_t(t)] = chbox_t[size_t(t)]->isChecked();
    choice.Num = e_Num->text();
    choice.Name = e_Name->text();
    choice.IsNotNDSObject = chboxIsNotNDSObject->isChecked();
    choice.KoeffDC = chKoeffDC->isChecked();
    // Done before FApply is set: if this throws, the dialog does not count as applied.
    ApplyASUTPComposition(*FSmt, FKind, {FStateCh1, FStateCh2, FStateCh3}, choice);
    FApply = true;
    accept();
}

// Returns FApply rather than the result of exec, so closing the window counts as not applied.
bool SmetaASUTCreateDlg(QWidget *owner, TSmetaASUTP &smeta, int kind)
{
    TfmSmetaASUTCreate dialog(owner, &smeta, kind);
    dialog.exec();
    return dialog.FApply;
}
