// The first estimate, end to end, driven through the main program's own
// windows as a user drives them, on a fresh machine (ScenarioHarness.h):
// the built-in administrator logs in; a folder and a project are made in the
// project manager; the project opens in its window and gets an estimate by
// price collections (form 2-П); rates are picked from the sample normative
// base, by code and from the normative window; a coefficient, a correction
// and a stage are set and an additional-cost line with taxes is added; the
// totals are checked against the amounts worked out by hand below; the
// project is saved, closed, reopened and still the same; the estimate (form
// 2-П) and the project's summary (form 1-П) are printed to a PDF file whose
// text is checked; a second workstation on the same data root sees the
// saved project with the same total.
//
// The same program started with "--peer <file>" is that second workstation:
// it logs in, reads the project manager's first project and its total into
// the file, and ends.

#include "GuiTestSupport.h"
#include "ScenarioHarness.h"
#include "ScenarioProgram.h"
#include "UBorvinaProgram.h"
#include "UMainForm.h"
#include "fmQVMessageBoxU.h"
#include "UfmManagerProg.h"
#include "UfmProject.h"
#include "UClassRascenkaParent.h"
#include "USmetaBaseTreeModel.h"
#include "UfrSmetaBase.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "Translation.h"
#include "UfmEditDB.h"
#include "UfmDopZatrati.h"
#include "UfrProjectBase.h"
#include "unPreview.h"
#include "UManagerProjectModel.h"
#include "UClassSmeta.h"
#include "UfmKoefficent.h"
#include "UfrPopravki.h"
#include "UFReportCore.h"
#include "UParamsDef.h"
#include "UfmFReport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QTabBar>
#include <QTreeView>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The scenario program itself (its first argument).
QByteArray ProgramPath;
// The folder of the machine, for the files the scenario writes.
QString Folder;
// The environment of the second workstation.
QProcessEnvironment Workstation2;

const QString FolderName = QStringLiteral("Жилой квартал");
const QString ProjectName = QStringLiteral("Жилой дом по ул. Садовой");

// With BORVINA_SCENARIO_PICTURES naming a folder, the window as the user
// sees it goes there as "<name>.png" (to look at what the road shows).
void Picture(QWidget *window, const char *name)
{
    const QString folder = qEnvironmentVariable("BORVINA_SCENARIO_PICTURES");
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

template <class T>
T *Child(const QObject *root, const char *name)
{
    return FindByName<T>(root, QString::fromUtf8(name));
}

void Trigger(const QObject *root, const char *action)
{
    Idle();
    auto *a = Child<QAction>(root, action);
    if (!a)
        return;
    if (!a->isEnabled()) {
        ADD_FAILURE() << "the command " << action << " is disabled";
        return;
    }
    a->trigger();
}

// The tree node with the text under the parent (a top node when none).
QTreeWidgetItem *NodeNamed(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

TfmProject *ProjectWindow(TMainForm &main)
{
    for (TMDIChild *c : main.Children())
        if (auto *w = dynamic_cast<TfmProject *>(c))
            return w;
    return nullptr;
}

// --- b. The project manager: a folder in the user's own folders, a project
// in it, opened at once.
void CreateFolderAndProject(TMainForm &main)
{
    WithModal([&] { Trigger(&main, "actManagerProj"); },
              [&](QWidget *dialog) {
                  auto *manager = dynamic_cast<TfmManagerProg *>(dialog);
                  ASSERT_NE(manager, nullptr) << dialog->metaObject()->className();
                  auto *tree = Child<QTreeWidget>(manager, "tvFolders");
                  ASSERT_NE(tree, nullptr);
                  // The user's own folders come first.
                  tree->setCurrentItem(tree->topLevelItem(0));
                  WithModalOver(manager, [&] { Trigger(manager, "actFolderCreate"); },
                            [&](QWidget *folder) {
                                Child<QPlainTextEdit>(folder, "e_FolderName")->setPlainText(FolderName);
                                Child<QPushButton>(folder, "btnOK")->click();
                            });
                  QTreeWidgetItem *made = NodeNamed(tree, FolderName);
                  ASSERT_NE(made, nullptr) << "the new folder is not in the tree";
                  EXPECT_EQ(tree->currentItem(), made) << "the new folder is selected";
                  WithModalOver(manager, [&] { Trigger(manager, "actProjectCreate"); },
                            [&](QWidget *project) {
                                Child<QPlainTextEdit>(project, "e_FolderName")->setPlainText(ProjectName);
                                Child<QCheckBox>(project, "chbox_OpenAfterCreate")->setChecked(true);
                                Child<QPushButton>(project, "btnOK")->click();
                            });
                  // Opening after creation closes the manager.
                  if (manager->isVisible()) {
                      ADD_FAILURE() << "the manager stays open after the project was made";
                      manager->close();
                  }
              });
}

// --- c. An estimate by price collections (form 2-П), opened on its page.
const QString SmetaName = QStringLiteral("Проектные работы жилого дома");

TfrSmetaBase *AddEstimate(TMainForm &main, TfmProject &window)
{
    WithModal([&] { Trigger(&main, "actSmetaAdd"); },
              [&](QWidget *dialog) {
                  EXPECT_EQ(dialog->objectName(), QStringLiteral("fmSmetaCreate"));
                  Child<QPlainTextEdit>(dialog, "mmName")->setPlainText(SmetaName);
                  auto *stage = Child<QComboBox>(dialog, "cbStadii");
                  QStringList stages;
                  for (int i = 0; i < stage->count(); ++i)
                      stages << stage->itemText(i);
                  // The stage: working design.
                  const int working = stage->findText(QStringLiteral("Робочий проєкт"));
                  ASSERT_GE(working, 0) << stages.join(QStringLiteral(" | ")).toStdString();
                  stage->setCurrentIndex(working);
                  Child<QPushButton>(dialog, "btnApply")->click();
              });
    // The estimate's page, from the main window's tab.
    auto *tabs = Child<QTabBar>(&main, "tc_main");
    if (tabs)
        tabs->setCurrentIndex(1);
    ProcessEvents();
    EXPECT_EQ(window.ActivePage(), 2);
    return window.SmetaBaseFrame();
}

// The cell editor open in the tree; none when no cell is edited.
QLineEdit *OpenEditor(QTreeView *tree)
{
    for (QLineEdit *e : tree->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Opens the cell's editor of the focused line as the user does (F2), types
// and presses Enter.
void TypeIntoCell(TfrSmetaBase &frame, TRascenkaParent *line, int column, const QString &text)
{
    QTreeView *tree = frame.Tree();
    const QModelIndex cell = frame.TreeModel()->IndexOf(line, column);
    tree->setFocus();
    tree->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(tree, Qt::Key_F2);
    ProcessEvents();
    QLineEdit *editor = OpenEditor(tree);
    ASSERT_NE(editor, nullptr) << "no editor in column " << column;
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    ProcessEvents();
}

// --- d. A rate by its code typed into a new line.
TRascenkaParent *RateByCode(TfrSmetaBase &frame, const QString &code, const QString &volume)
{
    Trigger(&frame, "actRascInsert");
    ProcessEvents();
    QLineEdit *editor = OpenEditor(frame.Tree());
    if (!editor) {
        ADD_FAILURE() << "the new line opens no editor for its code";
        return nullptr;
    }
    editor->setText(code);
    QTest::keyClick(editor, Qt::Key_Return);
    ProcessEvents();
    TRascenkaParent *line = frame.FocusedLine();
    if (!line) {
        ADD_FAILURE() << "no line is focused after the code";
        return nullptr;
    }
    EXPECT_EQ(line->GetObosnov(), code);
    TypeIntoCell(frame, line, TSmetaBaseTreeModel::colObem, volume);
    return line;
}

// --- d. A rate chosen in the normative window, opened from the editor,
// found by the quick search and sent to the estimate from its menu.
TRascenkaParent *RateFromNormativeWindow(TMainForm &main, TfrSmetaBase &frame, const QString &code,
                                         const QString &volume)
{
    const int before = frame.TreeModel()->rowCount();
    Trigger(&frame, "actRascAdd");
    Idle();
    TfmEditDB *base = nullptr;
    for (TMDIChild *c : main.Children())
        if ((base = dynamic_cast<TfmEditDB *>(c)))
            break;
    if (!base) {
        ADD_FAILURE() << "the editor opened no normative window";
        return nullptr;
    }
    EXPECT_EQ(main.ActiveChild(), base) << "the normative window comes to the front";
    auto *search = Child<QComboBox>(base, "cbox_fastsearch");
    search->setCurrentText(code);
    Trigger(base, "actFastSearch");
    Idle();
    const TIBRascenkaParent *rate = base->FocusedRate();
    if (!rate || rate->getObosnov() != code) {
        ADD_FAILURE() << "the quick search does not focus " << code.toStdString();
        return nullptr;
    }
    Picture(base, "normbase");
    // The rate's menu lists the open estimates; the first is ours.
    auto *menu = Child<QMenu>(base, "pmRasc");
    menu->popup(base->mapToGlobal(QPoint(200, 200)));
    Idle();
    QAction *entry = Child<QAction>(base, "mmRascToSmeta0");
    if (!entry || !entry->isVisible()) {
        menu->hide();
        ADD_FAILURE() << "the rate's menu offers no estimate to send it to";
        return nullptr;
    }
    EXPECT_TRUE(entry->text().contains(ProjectName)) << entry->text().toStdString();
    entry->trigger();
    menu->hide();
    Idle();
    EXPECT_EQ(main.ActiveChild(), ProjectWindow(main)) << "the project window comes back to the front";
    EXPECT_EQ(frame.TreeModel()->rowCount(), before + 1);
    TRascenkaParent *line = frame.FocusedLine();
    if (!line || line->GetObosnov() != code) {
        ADD_FAILURE() << "the sent rate is not the focused line";
        return nullptr;
    }
    TypeIntoCell(frame, line, TSmetaBaseTreeModel::colObem, volume);
    return line;
}

// --- e. A coefficient and a correction of the line, chosen in the
// coefficients window (F7 on the line).
void ClickCheck(QTreeView *view, const QModelIndex &cell)
{
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
    ProcessEvents();
}

void SetCoefficientAndCorrection(TfrSmetaBase &frame, TRascenkaParent *line, const QString &coefficientCode,
                                 const QString &correctionCode)
{
    QTreeView *tree = frame.Tree();
    tree->setFocus();
    tree->setCurrentIndex(frame.TreeModel()->IndexOf(line, TSmetaBaseTreeModel::colHaracter));
    Idle();
    WithModal([&] { Trigger(&frame, "miKoef"); },
              [&](QWidget *dialog) {
                  auto *window = dynamic_cast<TfmKoefficent *>(dialog);
                  ASSERT_NE(window, nullptr) << dialog->metaObject()->className();
                  auto *tabs = Child<QTabBar>(window, "TabCtrl");
                  const auto openTab = [&](const char *caption) {
                      for (int i = 0; i < tabs->count(); ++i)
                          if (tabs->tabText(i) == Tr(QString::fromUtf8(caption))) {
                              tabs->setCurrentIndex(i);
                              ProcessEvents();
                              return true;
                          }
                      return false;
                  };
                  ASSERT_TRUE(openTab("Пользовательские"));
                  QTreeWidgetItem *row = window->FindRow(coefficientCode);
                  ASSERT_NE(row, nullptr) << "the user coefficient is not listed";
                  auto *koef = Child<QTreeWidget>(window, "dxKoef");
                  ClickCheck(koef, koef->indexFromItem(row, TfmKoefficent::colCheck));
                  EXPECT_EQ(row->checkState(TfmKoefficent::colCheck), Qt::Checked);

                  ASSERT_TRUE(openTab("Техническая часть"));
                  auto *popr = Child<TfrPopravki>(window, "frPopravki1");
                  auto *grid = Child<QTreeView>(popr, "dxPopr");
                  ASSERT_TRUE(popr->SetCurPopravka(TObosnovVEZ::MakeFullObosnov(correctionCode), false)) << "the correction is not offered";
                  const QModelIndex found = grid->currentIndex().siblingAtColumn(TfrPopravki::colCheck);
                  ClickCheck(grid, found);
                  EXPECT_EQ(found.data(Qt::CheckStateRole).toInt(), Qt::Checked);
                  Child<QPushButton>(window, "btnApply")->click();
              });
    Idle();
}

// --- e. An additional cost of the project, before its taxes, in the
// project's additional costs window ("Начисления" on the project's node of
// the structure page).
void AddProjectCost(TMainForm &main, TfmProject &project, const QString &nameUa, const QString &value)
{
    QTreeView *tree = project.Frame()->Tree();
    tree->setFocus();
    tree->setCurrentIndex(tree->model()->index(0, 0));
    WithModal([&] { Trigger(&main, "actRaschet"); },
              [&](QWidget *dialog) {
                  auto *window = dynamic_cast<TfmDopZatrati *>(dialog);
                  ASSERT_NE(window, nullptr) << dialog->metaObject()->className();
                  WithModalOver(window, [&] { Trigger(window, "actAdd"); },
                                [&](QWidget *edit) {
                                    Child<QLineEdit>(edit, "edNameUa")->setText(nameUa);
                                    Child<QLineEdit>(edit, "edNameRu")->setText(nameUa);
                                    Child<QLineEdit>(edit, "edValue")->setText(value);
                                    Child<QPushButton>(edit, "btnApply")->click();
                                });
                  Picture(window, "dopzat");
                  Child<QPushButton>(window, "btnApply")->click();
              });
    Idle();
}

// The texts of the structure page's rows, column by column.
QStringList StructureRows(TfmProject &window)
{
    QStringList rows;
    QAbstractItemModel *m = window.Frame()->Tree()->model();
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(parent); ++c)
                cells << m->index(r, c, parent).data().toString();
            rows << cells.join(QLatin1Char('|'));
            walk(m->index(r, 0, parent));
        }
    };
    walk(QModelIndex());
    return rows;
}

// --- f. What the program shows of the estimate and the project.
struct TShown {
    // Per line: code, main indicator, cost.
    QStringList Lines;
    // The estimate's footer: base prices and cost.
    QString FooterBasis, FooterCost;
    // The structure page: the estimate's and the project's totals.
    QString SmetaTotal, ProjectTotal;
};

QString Digits(const QString &shown) { return ScenarioDigits(shown); }

// Reads the structure page, then opens the estimate from its node as the
// user does (the main window's tab of the estimate) and reads its page.
TShown Shown(TMainForm &main, TfmProject &window)
{
    TShown shown;
    auto *tabs = Child<QTabBar>(&main, "tc_main");
    tabs->setCurrentIndex(0);
    Idle();
    const QStringList rows = StructureRows(window);
    // Number, name, total with additions.
    shown.ProjectTotal = Digits(rows.value(0).section(QLatin1Char('|'), 3, 3));
    shown.SmetaTotal = Digits(rows.value(1).section(QLatin1Char('|'), 3, 3));

    QTreeView *structure = window.Frame()->Tree();
    QAbstractItemModel *sm = structure->model();
    const QModelIndex top = sm->index(0, 0);
    const QModelIndex estimate = sm->rowCount(top) > 0 ? sm->index(0, 0, top) : sm->index(1, 0);
    structure->setFocus();
    structure->setCurrentIndex(estimate);
    Idle();
    tabs->setCurrentIndex(1);
    Idle();
    EXPECT_EQ(window.ActivePage(), 2) << "the estimate did not open on its page";
    TfrSmetaBase *frame = window.SmetaBaseFrame();
    TSmetaBaseTreeModel *m = frame->TreeModel();
    for (int r = 0; r < m->rowCount(); ++r)
        if (TRascenkaParent *line = m->LineAt(m->index(r, 0)))
            shown.Lines << QStringLiteral("%1|%2|%3").arg(line->GetObosnov(),
                                                        Digits(m->index(r, TSmetaBaseTreeModel::colObem).data().toString()),
                                                        Digits(m->index(r, TSmetaBaseTreeModel::colStoimost).data().toString()));
    const QStringList footer = frame->FooterTexts();
    shown.FooterBasis = Digits(footer.value(1));
    shown.FooterCost = Digits(footer.value(2));
    return shown;
}

// The amounts worked out by hand from the normative method. The project's
// estimates keep no decimals (its "digits after the point" is 0), so every
// rounding below is to whole hryvnias (half away from zero). The stage is
// the working design: its stage coefficient is the rate's kwp (1.1). The
// project took the current index set of the sample base: the design works
// index is 5.12.
//
// Line 1, П1-1-1 (A = 4500, B = 12), X = 300 m2:
//   base price      A + B·X                    = 4500 + 3600        =   8 100
//   in base prices  8 100 · S(1.1)                                  =   8 910
//   correction      seismic region (П1-1-0-1)  C = 1.1
//   coefficient     urgent work (user)             1.15
//   cost            8 100 · 1.1 · 1.1 · 1.15 · 5.12 = 57 708.288   → 57 708
//   base column     8 100 · 1.1 · 1.1 · 1.15       = 11 271.15     (shown 11 271)
// Line 2, П1-1-2 (A = 7000, B = 7), X = 1000 m2, from the normative window:
//   base price      7000 + 7·1000                                  =  14 000
//   cost            14 000 · 1.1 · 5.12            = 78 848
//   base column     14 000 · 1.1                   = 15 400
// The estimate:     57 708 + 78 848                                 = 136 556
//   in base prices  11 271.15 + 15 400 = 26 671.15                 → 26 671
// The project: the estimate plus the business trip, then VAT 20 %:
//   before taxes    136 556 + 5 000                                 = 141 556
//   VAT             141 556 · 0.2 = 28 311.2                        → 28 311
//   total           141 556 + 28 311.2 = 169 867.2                  → 169 867
void CheckAmounts(const TShown &shown, const char *when)
{
    SCOPED_TRACE(when);
    EXPECT_EQ(shown.Lines, (QStringList{QStringLiteral("П1-1-1|300|57708"), QStringLiteral("П1-1-2|1000|78848")}));
    EXPECT_EQ(shown.FooterBasis, QStringLiteral("26671"));
    EXPECT_EQ(shown.FooterCost, QStringLiteral("136556"));
    EXPECT_EQ(shown.SmetaTotal, QStringLiteral("136556"));
    EXPECT_EQ(shown.ProjectTotal, QStringLiteral("169867"));
}

// The project opened from the manager: its folder, its row, Enter.
void OpenFromManager(TMainForm &main)
{
    WithModal([&] { Trigger(&main, "actManagerProj"); },
              [&](QWidget *dialog) {
                  auto *manager = dynamic_cast<TfmManagerProg *>(dialog);
                  ASSERT_NE(manager, nullptr);
                  auto *tree = Child<QTreeWidget>(manager, "tvFolders");
                  QTreeWidgetItem *folder = NodeNamed(tree, FolderName);
                  ASSERT_NE(folder, nullptr) << "the folder is not in the tree";
                  tree->setCurrentItem(folder);
                  ProcessEvents();
                  auto *grid = Child<QTableView>(manager, "dxManager");
                  ASSERT_EQ(grid->model()->rowCount(), 1);
                  const QModelIndex row = grid->model()->index(0, TManagerProjectModel::colName);
                  EXPECT_EQ(row.data().toString(), ProjectName);
                  grid->setFocus();
                  grid->setCurrentIndex(row);
                  QTest::keyClick(grid, Qt::Key_Return);
              });
}

// --- g. Saved ("Сохранить"), its window closed, and opened again from the
// project manager, where it waits in its folder.
void SaveCloseAndReopen(TMainForm &main)
{
    Trigger(&main, "actSmetaSave");
    Idle();
    TfmProject *window = ProjectWindow(main);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->Project()->StateDoc == 2) << "the project still counts as changed after saving";
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    ASSERT_NE(sub, nullptr);
    // Saved: closing asks nothing (a question would fail WithModal's
    // absence below by staying open).
    sub->close();
    Idle();
    ASSERT_EQ(ProjectWindow(main), nullptr) << "the project window did not close";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "closing a saved project asks a question";

    OpenFromManager(main);
    Idle();
}

// --- h. A document printed ("Печать документа") to a PDF file. In the own
// preview the printer chosen in the preview's printer set-up is a file,
// then "Печать" prints every page; a document with a shipped template shows
// in the report window, whose export writes the PDF. The PDF's text.
QString PrintToPdf(TMainForm &main, int expectedType, const QString &pdf)
{
    QString text;
    TUrlRecorder opened;
    const std::function<void(QWidget *)> printFromPreview = [&](QWidget *dialog) {
                  if (auto *report = dynamic_cast<TfmFReport *>(dialog)) {
                      EXPECT_EQ(report->ClassPrintFR()->GetRepFileNumber(), expectedType);
                      Picture(dialog, expectedType == 0 ? "report-1P" : "report-2P");
                      WithModalOver(dialog, [&] { Child<QToolButton>(dialog, "tbExport")->click(); },
                                    [&](QWidget *save) {
                                        auto *name = save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                                        ASSERT_NE(name, nullptr) << save->metaObject()->className();
                                        name->setText(pdf);
                                        QMetaObject::invokeMethod(save, "accept");
                                    });
                      TypeKey(dialog, Qt::Key_Escape);
                      return;
                  }
                  auto *preview = dynamic_cast<TfmPreview *>(dialog);
                  ASSERT_NE(preview, nullptr) << dialog->metaObject()->className();
                  EXPECT_EQ(preview->TipDocumenta(), expectedType);
                  EXPECT_GE(preview->MyPages().CountPages + 1, 1);
                  Picture(preview, expectedType == 0 ? "preview-1P" : "preview-2P");
                  WithModalOver(preview, [&] { Child<QToolButton>(preview, "btnPrinterSetup")->click(); },
                                [&](QWidget *setup) {
                                    auto *file = Child<QLineEdit>(setup, "filename");
                                    ASSERT_NE(file, nullptr);
                                    file->setText(pdf);
                                    QMetaObject::invokeMethod(setup, "accept");
                                });
                  WithModalOver(preview, [&] { Child<QToolButton>(preview, "ToolButton4")->click(); },
                                [&](QWidget *print) {
                                    EXPECT_EQ(print->objectName(), QStringLiteral("fmPrint"));
                                    Child<QPushButton>(print, "btnPrint")->click();
                                });
                  preview->close();
    };
    // The report window's export button writes a PDF.
    ParamDef().SetDefaultReportExport(QStringLiteral("PDF"));
    // An estimate asks for its printed form first: the document itself.
    WithModal([&] { Trigger(&main, "actPrint"); },
              [&](QWidget *dialog) {
                  if (dialog->objectName() != QLatin1String("fmSelectPrintDocument")) {
                      printFromPreview(dialog);
                      return;
                  }
                  WhenNextModalShows(dialog, printFromPreview);
                  Child<QPushButton>(dialog, "btOk")->click();
              });
    Idle();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext cannot read " << pdf.toStdString() << ": "
                      << pdftotext.readAllStandardError().toStdString();
        return text;
    }
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// --- j. The project's summary through the report window: a fixture
// template of the summary (report/00.rep and 00_01.rep, enciphered) in a folder of the
// scenario's own. The chooser comes first; the window shows the pages with
// its zoom list and page box and closes on Esc; the second time
// its export button writes a PDF through the save dialog.
const char *const SummaryFixture = R"(<report>
  <page width="210" height="297" left="20" top="10" right="10" bottom="10">
    <pageHeader name="PageHeader1" height="8">
      <memo name="mPageN" width="180" height="6" align="center">- [PageN] -</memo>
    </pageHeader>
    <reportTitle height="20">
      <memo name="mTitle" width="180" height="10" tag="12">Зведений кошторисний розрахунок [RightText]</memo>
    </reportTitle>
  </page>
</report>)";

void ReportWindowRoad(TMainForm &main, TfmProject &window)
{
    const QString fixtures = QDir(Folder).filePath(QStringLiteral("fixtures"));
    ASSERT_TRUE(QDir().mkpath(fixtures + QStringLiteral("/report")));
    QByteArray bytes(SummaryFixture);
    ShifrReport(bytes);
    // The summary of the newest method names its sub-form.
    for (const char *name : {"00.rep", "00_01.rep"}) {
        QFile file(fixtures + QStringLiteral("/report/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ReportProgramFolderOverride() = fixtures;
    TUrlRecorder opened;
    Child<QTabBar>(&main, "tc_main")->setCurrentIndex(0);
    Idle();
    window.Frame()->Tree()->setCurrentIndex(window.Frame()->Tree()->model()->index(0, 0));

    auto viaChooser = [](const std::function<void(QWidget *)> &inWindow) {
        return [inWindow](QWidget *chooser) {
            ASSERT_EQ(chooser->objectName(), QStringLiteral("fmSelectPrintDocument"));
            EXPECT_FALSE(Child<QRadioButton>(chooser, "rbtnObmer")->isHidden());
            EXPECT_TRUE(Child<QRadioButton>(chooser, "rbtnDogPrice")->isHidden()) << "no contract price of a project";
            WhenNextModalShows(chooser, inWindow);
            Child<QPushButton>(chooser, "btOk")->click();
        };
    };
    bool shown = false;
    WithModal([&] { Trigger(&main, "actPrint"); }, viaChooser([&](QWidget *dialog) {
                  auto *report = dynamic_cast<TfmFReport *>(dialog);
                  ASSERT_NE(report, nullptr) << dialog->objectName().toStdString() << " " << BoxText(dialog).toStdString();
                  shown = true;
                  EXPECT_EQ(Child<QLineEdit>(dialog, "edPage")->text(), "1");
                  EXPECT_EQ(Child<QLabel>(dialog, "lbPageCnt")->text(), Tr(QStringLiteral(" из %1 ")).arg(1));
                  auto *zoom = Child<QComboBox>(dialog, "cbMash");
                  zoom->setCurrentText(QStringLiteral("200 %"));
                  emit zoom->textActivated(zoom->currentText());
                  ProcessEvents();
                  EXPECT_EQ(zoom->currentText(), "200%");
                  Picture(dialog, "report-window");
                  TypeKey(dialog, Qt::Key_Escape);
              }));
    EXPECT_TRUE(shown) << "the report window did not show";

    const QString pdf = QDir(Folder).filePath(QStringLiteral("report-summary.pdf"));
    ParamDef().SetDefaultReportExport(QStringLiteral("PDF"));
    // The command's key is Ctrl+P.
    EXPECT_EQ(Child<QAction>(&main, "actPrint")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    WithModal([&] { Trigger(&main, "actPrint"); }, viaChooser([&](QWidget *dialog) {
                  WithModalOver(dialog, [&] { Child<QToolButton>(dialog, "tbExport")->click(); },
                                [&](QWidget *save) {
                                    auto *name = save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                                    ASSERT_NE(name, nullptr) << save->metaObject()->className();
                                    name->setText(pdf);
                                    QMetaObject::invokeMethod(save, "accept");
                                });
                  TypeKey(dialog, Qt::Key_Escape);
              }));
    ReportProgramFolderOverride().clear();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(pdftotext.readAllStandardOutput()).contains(QStringLiteral("Зведений кошторисний розрахунок")));
    EXPECT_TRUE(opened.Urls.join(QLatin1Char(' ')).contains(QStringLiteral("report-summary.pdf")))
        << "the PDF opens after the export: " << opened.Urls.join(QLatin1Char(' ')).toStdString();
}

// --- i. The second workstation: the same program with a home of its own
// on the same data root. It logs in, opens the project from the manager's
// folder and writes "name|total" into the file.
void PeerRoad(TMainForm &main, const QString &resultFile)
{
    OpenFromManager(main);
    Idle();
    TfmProject *window = ProjectWindow(main);
    ASSERT_NE(window, nullptr);
    const QStringList rows = StructureRows(*window);
    QFile out(resultFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write((window->Project()->Name + QLatin1Char('|') + Digits(rows.value(0).section(QLatin1Char('|'), 3, 3)))
                  .toUtf8());
}

// Runs the second workstation and waits for its end (the first one keeps
// serving its events meanwhile); what it wrote.
QString RunPeer(const QProcessEnvironment &environment)
{
    const QString resultFile = QDir(Folder).filePath(QStringLiteral("peer.txt"));
    QProcess peer;
    peer.setProcessEnvironment(environment);
    peer.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QObject::connect(&peer, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&peer, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(90000, &loop, &QEventLoop::quit);
    peer.start(QString::fromLocal8Bit(ProgramPath), {QStringLiteral("--peer"), resultFile});
    loop.exec();
    if (peer.state() != QProcess::NotRunning) {
        peer.kill();
        peer.waitForFinished();
        ADD_FAILURE() << "the second workstation did not end within 90 s";
    }
    EXPECT_EQ(peer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(peer.exitCode(), 0);
    QFile in(resultFile);
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

void Road(TMainForm &main)
{
    // a. Logged in as the built-in administrator, without a dialog.
    EXPECT_EQ(main.Core().CurrentUser.CurUserGui, QStringLiteral("АДМИНИСТРАТОР"));

    // b.
    CreateFolderAndProject(main);
    if (::testing::Test::HasFatalFailure())
        return;
    ProcessEvents();
    TfmProject *window = ProjectWindow(main);
    ASSERT_NE(window, nullptr) << "the new project did not open in its window";
    EXPECT_TRUE(window->windowTitle().contains(ProjectName)) << window->windowTitle().toStdString();

    // c.
    TfrSmetaBase *frame = AddEstimate(main, *window);
    ASSERT_NE(frame, nullptr);
    // d.
    TRascenkaParent *byCode = RateByCode(*frame, QStringLiteral("П1-1-1"), QStringLiteral("300"));
    ASSERT_NE(byCode, nullptr);
    TRascenkaParent *fromBase =
        RateFromNormativeWindow(main, *frame, QStringLiteral("П1-1-2"), QStringLiteral("1000"));
    ASSERT_NE(fromBase, nullptr);
    // e. Urgent work (a user coefficient, 1.15) and a seismic region (a
    // correction of table П1-1, 1.1) on the first line.
    SetCoefficientAndCorrection(*frame, byCode, QStringLiteral("A1D7EC5E-0522-41E6-AABE-BEA59C01D46E"),
                                QStringLiteral("П1-1-0-1"));
    // The project's structure, from the main window's tab.
    Child<QTabBar>(&main, "tc_main")->setCurrentIndex(0);
    Idle();
    AddProjectCost(main, *window, QStringLiteral("Відрядження"), QStringLiteral("5000"));

    // f. The amounts shown.
    const TShown shown = Shown(main, *window);
    CheckAmounts(shown, "as entered");
    Picture(&main, "structure");

    // g. Saved, closed, reopened from the manager: the same.
    SaveCloseAndReopen(main);
    if (::testing::Test::HasFatalFailure())
        return;
    window = ProjectWindow(main);
    ASSERT_NE(window, nullptr) << "the project did not open again";
    CheckAmounts(Shown(main, *window), "reopened");
    Picture(&main, "editor");

    // h. Form 2-П of the estimate (its page is open) and the summary form
    // 1-П of the project (from its node on the structure page).
    const QString estimatePdf = QDir(Folder).filePath(QStringLiteral("estimate.pdf"));
    const QString estimate = PrintToPdf(main, 1, estimatePdf);
    // Through the report window and the shipped template: the form of the
    // newest method, the rates with their basis as the collection's
    // section, table and item, amounts with the thousands separator of the
    // printed form, the total and the total in words.
    for (const char *expected : {"Додаток 4 до Настанови", "Проектные работы жилого дома", "табл.1-1 п.1",
                                 "табл.1-1 п.2", "57\\D?708", "78\\D?848", "Разом за кошторисом\\s+136\\D?556",
                                 "Всього за кошторисом\\s+136\\D?556\\D00 грн\\. \\(сто тридцять шість тисяч"})
        EXPECT_TRUE(estimate.contains(QRegularExpression(QString::fromUtf8(expected))))
            << "form 2-П lacks " << expected << "\n" << estimate.toStdString();
    Child<QTabBar>(&main, "tc_main")->setCurrentIndex(0);
    Idle();
    window->Frame()->Tree()->setCurrentIndex(window->Frame()->Tree()->model()->index(0, 0));
    const QString summary = PrintToPdf(main, 0, QDir(Folder).filePath(QStringLiteral("summary.pdf")));
    // Form 1-П in thousands of hryvnias.
    for (const char *expected : {"Форма № 1-П", "Проектные работы жилого дома", "Відрядження\\s+5\\D000",
                                 "141\\D556", "28\\D311", "Всього з урахуванням ПДВ\\s+169\\D867"})
        EXPECT_TRUE(summary.contains(QRegularExpression(QString::fromUtf8(expected))))
            << "form 1-П lacks " << expected << "\n" << summary.toStdString();

    // j.
    ReportWindowRoad(main, *window);

    // i. A second workstation on the same data root, while this one works.
    EXPECT_EQ(RunPeer(Workstation2), ProjectName + QStringLiteral("|169867"));
}

} // namespace

TEST(FirstEstimate, FromAFreshMachineToAPrintedEstimate)
{
    TScenarioMachine machine;
    const QString error = machine.Install();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    Folder = machine.Folder();
    Workstation2 = machine.WorkstationEnvironment(QStringLiteral("home2"));
    QByteArray program = ProgramPath;
    char local[] = "/LOCAL";
    char *argv[] = {program.data(), local, nullptr};
    const int rc = RunProgram(2, argv, [](TMainForm &main) { Road(main); });
    EXPECT_EQ(rc, 0);
}

int main(int argc, char **argv)
{
    ProgramPath = argv[0];
    if (argc == 3 && std::strcmp(argv[1], "--peer") == 0) {
        const QString resultFile = QString::fromLocal8Bit(argv[2]);
        char local[] = "/LOCAL";
        char *peerArgv[] = {argv[0], local, nullptr};
        return RunProgram(2, peerArgv, [resultFile](TMainForm &main) { PeerRoad(main, resultFile); });
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
