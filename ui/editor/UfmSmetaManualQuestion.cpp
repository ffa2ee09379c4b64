/*
 * Asks how far a recalculation of wages should reach and returns the answer as an index. The
 * constructor sets one of two forms: a pair of radio buttons, or a plain question when the index
 * is 255. The button and F2 run the same lambda, which marks the dialog as applied and closes it;
 * the wrapper function then reads the answer.
 */
#include "UfmSmetaManualQuestion.h"

#include "Translation.h"
#include "UEditorControls.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

TfmSmetaManualQuestion::TfmSmetaManualQuestion(QWidget *owner, int index) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmSmetaManualQuestion"));
    setWindowTitle(Tr(QStringLiteral("Пересчитать зарплату исполнителей ")));
    auto *layout = new QVBoxLayout(this);
    rgQuestion = new QGroupBox(Tr(QStringLiteral("Пересчитать зарплату исполнителей ")), this);
    rgQuestion->setObjectName(QStringLiteral("rgQuestion"));
    auto *group = new QVBoxLayout(rgQuestion);
    FGroup = new QButtonGroup(this);
    const char *items[] = {"Текущей сметы 3-П", "Всех смет 3-П проекта"};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QRadioButton(Tr(QString::fromUtf8(items[i])), rgQuestion);
        b->setObjectName(QStringLiteral("rbIndex%1").arg(i));
        FGroup->addButton(b, i);
        group->addWidget(b);
    }
    layout->addWidget(rgQuestion);
    auto *question = new QLabel(Tr(QStringLiteral("Пересчитать зарплату исполнителей всех смет 3-П проекта?")), this);
    question->setObjectName(QStringLiteral("lbQuestion"));
    layout->addWidget(question);
    // With 255 the radio box is hidden, the label shown and button 0 checked. Otherwise the label
    // is hidden; 1 checks button 1, and another value, such as 0 or 7, checks button 0.
    FAll = index == 255;
    rgQuestion->setVisible(!FAll);
    question->setVisible(FAll);
    if (QAbstractButton *b = FGroup->button(FAll ? 0 : (index == 1 ? 1 : 0)))
        b->setChecked(true);
    auto applyNow = [this] {
        FApplied = true;
        accept();
    };
    AddApplyCancelRow(this, layout, applyNow);
    new QShortcut(QKeySequence(Qt::Key_F2), this, applyNow);
}

int TfmSmetaManualQuestion::Index() const { return FAll ? 0 : FGroup->checkedId(); }

int fmSmetaManualQuestionDlg(QWidget *owner, int &index)
{
    TfmSmetaManualQuestion dialog(owner, index);
    dialog.exec();
    // Tested before the index is assigned, so a cancelled dialog leaves the caller's value alone.
    if (!dialog.Applied())
        return 2;
    index = dialog.Index();
    return 1;
}
