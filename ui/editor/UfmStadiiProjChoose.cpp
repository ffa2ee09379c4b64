/*
 * Lets the user pick a design stage from a list and returns its id. The list is filled once in the
 * constructor, with each id stored as item data; ApplyClick reads it back and closes the dialog
 * only if there is one.
 */
#include "UfmStadiiProjChoose.h"

#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassTypeAndConst.h"
#include "UConstStr.h"
#include "UDopzatDialogControls.h"
#include "fmQVMessageBoxU.h"

#include <QComboBox>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

TfmStadiiProjChoose::TfmStadiiProjChoose(int lang, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmStadiiProjChoose"));
    setWindowTitle(Tr(QStringLiteral("Выбор стадии проектирования")));
    auto *layout = new QVBoxLayout(this);
    cbStadii = new QComboBox(this);
    cbStadii->setObjectName(QStringLiteral("cbStadii"));
    TTextWithIdList stages;
    AddStadiiToStringsForPasteVidRabot(stages, -1, lang);
    for (const TTextWithId &s : stages)
        cbStadii->addItem(s.Text, s.Id);
    cbStadii->setCurrentIndex(0);
    layout->addWidget(cbStadii);
    const TApplyCancel buttons = AddApplyCancel(this, layout, [this] { ApplyClick(); });
    buttons.Apply->setDefault(true);
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, [this] { ApplyClick(); });
}

void TfmStadiiProjChoose::ApplyClick()
{
    // The id is taken from the item data, not from the position in the list. With no current item,
    // as in an empty list, the variant is invalid and the dialog stays open after the message.
    const QVariant id = cbStadii->currentData();
    if (!id.isValid()) {
        const QString text = Tr(QStringLiteral("Ошибка при выборе стадии"));
        if (LogFile)
            LogFile->Write(text);
        QVMessageBox(text, ProgramName, MB_OK | MB_ICONERROR);
        return;
    }
    FStage = id.toInt();
    FApplied = true;
    accept();
}

bool ChoiseStadProj(int &stage, int lang)
{
    TfmStadiiProjChoose form(lang);
    form.exec();
    // Written on cancel too: the caller's stage then becomes 3, so the return value must be
    // checked first.
    stage = form.Stage();
    return form.Applied();
}
