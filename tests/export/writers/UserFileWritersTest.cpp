// Every writer of a file the user names, on a target with no room left: the
// full device, and a full file system that holds an earlier file of that
// name (a small tmpfs; mounting it needs root), full from the start or
// with room for half of what the writer writes. Each writer fails with the
// system's reason, the windows tell the user, and nothing is left behind
// that looks like a whole file: the device stays the device, the earlier
// file keeps its bytes, and no other file appears.

#include "FullDisk.h"
#include "GuiTestSupport.h"
#include "ManagerProgFixture.h"
#include "Registry.h"
#include "RepExport.h"
#include "RepReport.h"
#include "SmallReportFixture.h"
#include "TestEdocService.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UClassUserParams.h"
#include "UProjectArchive.h"
#include "UProjectSeam.h"
#include "UReportParam.h"
#include "UReportPrint.h"
#include "UReportWorkbook.h"
#include "UTemplateFile.h"
#include "UClassProcent.h"
#include "UfmEditRasc.h"
#include "Streams.h"
#include "UWordReportViewer.h"
#include "UfmBaseArchive.h"
#include "UfmConvExcel.h"
#include "UfmFReport.h"
#include "UfmManagerProg.h"
#include "UfmUpgrageMake.h"
#include "UVchasnoSvc.h"
#include "fmQVMessageBoxU.h"
#include "unPreview.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

// Answers the modal windows that show while it lives, from their own event
// loops: a window the test has a step for gets that step, the program's
// message boxes are answered OK and their texts kept, and any other modal
// window is named and closed.
class TModalAnswers : public QObject {
public:
    using TStep = std::function<bool(QWidget *window)>;

    explicit TModalAnswers(TStep step = {}) : FStep(std::move(step)) { qApp->installEventFilter(this); }
    ~TModalAnswers() override { qApp->removeEventFilter(this); }

    QStringList Boxes;
    QStringList Unexpected;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow() || !window->isModal())
            return false;
        QPointer<QWidget> shown(window);
        QMetaObject::invokeMethod(
            window,
            [this, shown] {
                if (shown && shown->isVisible())
                    Handle(shown);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    void Handle(QWidget *window)
    {
        if (FStep && FStep(window))
            return;
        if (auto *box = dynamic_cast<TfmQVMessageBox *>(window)) {
            Boxes << BoxText(box);
            Answer(box, IDOK);
            return;
        }
        Unexpected << QString::fromLatin1(window->metaObject()->className()) + QLatin1Char(' ') + window->objectName();
        window->close();
    }

    TStep FStep;
};

// What a writer did: whether it (or its window) reported success, and what
// it told: the messages shown, the error it returned or raised.
struct TWritten {
    bool Claimed = false;
    QStringList Told;
    QStringList Unexpected;
};

const QByteArray EarlierFile("an earlier file of this name, which a failed write must leave as it is");

// The writers, each from where the user starts it: the report window's
// exports and its print into a file, the preview's print into a file and
// its workbook export, the Word report, project archives (the manager's
// command and the recovery file of a shut-down), the normative-base
// archive; the writers that raise their error to the window that called
// them (coefficient templates, the list of kinds of works, streams saved to
// a file); the update package builder's package, script and tool list; an
// e-document archive downloaded from the service; the files the program
// keeps of its own (the rate editor's list of visible parameters, the
// registry store, whose lock file stays beside it). The administrator
// program's user list has a test of its own: that program is not linked
// with these.
class UserFileWriters : public ManagerProgFixture {
protected:
    using TWriter = std::function<TWritten(const QString &target)>;
    struct TRow {
        const char *Name;
        // The target below its folder; the writer decides part of it.
        QString FileName;
        TWriter Write;
        // A file of the program's own that its writer reads before it
        // writes it (the registry store): no device stands there, and one
        // would be read without end.
        bool OnDevice = true;
        // What the writer keeps beside the target by design: the lock file
        // that the processes sharing the file take.
        QStringList Beside = {};
    };

    UserFileWriters()
    {
        CurUser().UCode = 10;
        CurUser().Name = QStringLiteral("Иванов");
        QDir(Templates.path()).mkpath(QStringLiteral("report"));
        QByteArray bytes(SmallReportTemplate);
        ShifrReport(bytes);
        QFile file(Templates.filePath(QStringLiteral("report/01.rep")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "the report template could not be written";
        file.close();
        Rows.Name = QStringLiteral("udRows");
        Rows.Fields = QStringList{QStringLiteral("No")};
        Rows.RangeEndCount = 30;
        Rows.OnGetValue = [](TUserDataSet &ds, const QString &) -> QVariant { return ds.RecNo + 1; };
        ReportWorkbookWriter() = WriteReportWorkbook;
        ConvE = [](int docType, TCollSmetaDocument *proj, TSmetaDocument *doc, TDopZatrati *dz) {
            ConvE1(docType, proj, doc, dz);
        };
        // The preview's estimate: form 2-П of one rate.
        PrepareProjectKinds();
        Estimate = &AppendEstimate(Proj, 1, 1);
        Proj.Name = QStringLiteral("Школа");
        Proj.CalcDocument(nullptr, nullptr, false);
    }
    ~UserFileWriters() override
    {
        ReportWorkbookWriter() = nullptr;
        ConvE = nullptr;
        ConvExcelFileDialog = {};
        ConvExcelShowDialog = {};
        ProjectSeam().ArchiveFileDialog = nullptr;
    }

    // The report window on the fixture report; its save dialog answers the
    // target.
    std::unique_ptr<TfmFReport> ReportWindow(const QString &target)
    {
        auto window = std::make_unique<TfmFReport>();
        window->Core().ProgramFolder = Templates.path();
        window->SetClassPrintFR(std::make_unique<TSmallReportModel>());
        window->Report1().AddDataSet(&Rows);
        window->OpenPath = [](const QString &) { return true; };
        window->AskSaveFileName = [target](QWidget *, const QString &, const QString &, const QString &) {
            return target;
        };
        EXPECT_TRUE(window->LoadReport(1, false, true));
        return window;
    }

    TRow Export(const char *name, TReportExportKind kind, const char *extension)
    {
        return {name, QStringLiteral("report") + QLatin1String(extension), [this, kind](const QString &target) {
                    auto window = ReportWindow(target);
                    TModalAnswers answers;
                    window->Export(kind);
                    return TWritten{window->ResultExport(), answers.Boxes, answers.Unexpected};
                }};
    }

    std::unique_ptr<TfmPreview> Preview()
    {
        auto form = std::make_unique<TfmPreview>(nullptr, 1, &Proj, Estimate, nullptr, SystemPreviewPrinter());
        form->UpdateShow();
        form->show();
        return form;
    }

    std::vector<TRow> Table()
    {
        std::vector<TRow> rows = {
            Export("PDF", reExportPDF, ".pdf"),
            Export("HTML", reExportHTML5, ".html"),
            Export("Excel 2007", reExportXLSX, ".xlsx"),
            Export("OpenDocument spreadsheet", reExportODS, ".ods"),
            Export("Word 2007", reExportDOCX, ".docx"),
            Export("OpenDocument text", reExportODT, ".odt"),
            Export("RTF", reExportRTF, ".rtf"),
        };
        rows.push_back({"the report window's print into a file", QStringLiteral("printed.pdf"),
                        [this](const QString &target) {
                            auto window = ReportWindow(QString());
                            TReportPrinter &printer = window->Printer();
                            printer.RunPrintDialog = [&printer, target](TReportPrintSettings &, QWidget *, int, int) {
                                printer.Printer().setOutputFormat(QPrinter::PdfFormat);
                                printer.Printer().setOutputFileName(target);
                                return true;
                            };
                            TModalAnswers answers;
                            window->findChild<QToolButton *>(QStringLiteral("tbPrint"))->click();
                            return TWritten{answers.Boxes.isEmpty(), answers.Boxes, answers.Unexpected};
                        }});
        rows.push_back({"the preview's print into a file", QStringLiteral("preview.pdf"), [this](const QString &target) {
                            auto form = Preview();
                            auto *printer = dynamic_cast<QPrinter *>(form->Printer().Device());
                            EXPECT_NE(printer, nullptr);
                            if (!printer)
                                return TWritten{};
                            printer->setOutputFormat(QPrinter::PdfFormat);
                            printer->setOutputFileName(target);
                            // The program's print dialog, then the system's
                            // with the file as chosen.
                            TModalAnswers answers([](QWidget *window) {
                                if (auto *system = qobject_cast<QPrintDialog *>(window)) {
                                    system->accept();
                                    return true;
                                }
                                if (window->objectName() == QLatin1String("fmPrint")) {
                                    window->findChild<QPushButton *>(QStringLiteral("btnPrint"))->click();
                                    return true;
                                }
                                return false;
                            });
                            form->findChild<QToolButton *>(QStringLiteral("ToolButton4"))->click();
                            return TWritten{answers.Boxes.isEmpty(), answers.Boxes, answers.Unexpected};
                        }});
        rows.push_back({"the preview's workbook export", QStringLiteral("estimate.xls"), [this](const QString &target) {
                            bool finished = false;
                            ConvExcelFileDialog = [target](QWidget *, const QString &, QString &fileName) {
                                fileName = target;
                                return true;
                            };
                            ConvExcelShowDialog = [&finished](TfmConvExcel &) { finished = true; };
                            auto form = Preview();
                            TModalAnswers answers;
                            form->findChild<QToolButton *>(QStringLiteral("spExport"))->click();
                            ConvExcelShowDialog = {};
                            return TWritten{finished, answers.Boxes, answers.Unexpected};
                        }});
        rows.push_back({"the Word report", ReportFileName(QStringLiteral("Звіт")) + QStringLiteral("_E0000001.docx"),
                        [this](const QString &target) {
                            TWordReportViewer viewer;
                            viewer.Folder = QFileInfo(target).path();
                            TWritten written;
                            viewer.ShowError = [&written](const QString &text) { written.Told << text; };
                            viewer.OpenUrl = [](const QUrl &) { return true; };
                            written.Claimed = viewer.Open(QStringLiteral("P1"), QStringLiteral("E0000001-1"),
                                                          QStringLiteral("Звіт"), QByteArray(Amount(4096, 64 * 1024), 'd'));
                            return written;
                        }});
        rows.push_back({"the project manager's archive", QStringLiteral("project.spr"), [this](const QString &target) {
                            StoredProject(QStringLiteral("R1"), 40, 112, QStringLiteral("Мост"));
                            TManagerProgData data(dm.DBProj, User(10));
                            auto window = std::make_unique<TfmManagerProg>(nullptr, data, nullptr, 40);
                            window->SearchProjectGuid = QStringLiteral("R1");
                            window->LoadFolders();
                            ProjectSeam().ArchiveFileDialog = [target](QWidget *, bool, const QString &,
                                                                       const QString &, const QString &) {
                                return target;
                            };
                            TModalAnswers answers;
                            window->Action(QStringLiteral("actArhivSave"))->trigger();
                            ProjectSeam().ArchiveFileDialog = nullptr;
                            window.reset();
                            Exec("delete from DOCUMENTS where PARENT = 'R1'");
                            Exec("delete from PROJECTS where GUID = 'R1'");
                            return TWritten{answers.Boxes.contains(Tr(QStringLiteral("Проект успешно сохранен в архив"))),
                                            answers.Boxes, answers.Unexpected};
                        }});
        const QDateTime at(QDate(2026, 12, 16), QTime(14, 0));
        rows.push_back({"the recovery file of a shut-down",
                        QStringLiteral("Recovery/AA000001-") + at.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) +
                            QStringLiteral(".spr"),
                        [at](const QString &target) {
                            auto project = MakeProject(QStringLiteral("AA000001"), 1, 2);
                            const QString reserve = QFileInfo(QFileInfo(target).path()).path();
                            TWritten written;
                            try {
                                SaveProjectRecovery(*project, reserve, QStringLiteral("Иванов"), at);
                                written.Claimed = true;
                            } catch (const std::exception &e) {
                                written.Told << QString::fromUtf8(e.what());
                            }
                            return written;
                        }});
        rows.push_back({"the normative-base archive", QStringLiteral("books.spa"), [this](const QString &target) {
                            TTestDatabases sample(TTestNormBase::Sample);
                            TdmData source;
                            source.DB.SetAccount(DefaultIBAccount());
                            source.DB.SetDatabaseName(sample.Normative());
                            source.DB.Open();
                            TdmData *const saved = std::exchange(dmData, &source);
                            const QString note = Bulky ? Noise(16 * 1024) : QString();
                            TModalAnswers answers([target, note](QWidget *window) {
                                auto *dialog = dynamic_cast<TfmBaseArchive *>(window);
                                if (!dialog)
                                    return false;
                                auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("tvBooks"));
                                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                                    if ((*it)->parent() && (*it)->text(0).startsWith(QStringLiteral("П1. ")))
                                        (*it)->setCheckState(0, Qt::Checked);
                                if (!note.isEmpty())
                                    dialog->findChild<QPlainTextEdit *>(QStringLiteral("memPrim"))->setPlainText(note);
                                dialog->AskSaveFile = [target](QWidget *) { return target; };
                                dialog->findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
                                dialog->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();
                                dialog->close();
                                return true;
                            });
                            ShowBaseArchive(nullptr, 0);
                            dmData = saved;
                            if (source.DB.DefaultTransaction().InTransaction())
                                source.DB.DefaultTransaction().Commit();
                            source.DB.Close();
                            return TWritten{answers.Boxes.contains(Tr(QStringLiteral("Архив создан успешно!"))),
                                            answers.Boxes, answers.Unexpected};
                        }});
        // Writers that raise their error to the window that called them.
        const auto raising = [](const std::function<void(const QString &target)> &write) {
            return [write](const QString &target) {
                TWritten written;
                try {
                    write(target);
                    written.Claimed = true;
                } catch (const std::exception &e) {
                    written.Told << QString::fromUtf8(e.what());
                }
                return written;
            };
        };
        rows.push_back({"a coefficient template", QStringLiteral("koef") + TemplateExt, raising([this](const QString &target) {
                            SaveTemplateFile(target, 1, QStringLiteral("Шаблон"), QByteArray(Amount(512, 64 * 1024), 'k'));
                        })});
        rows.push_back({"the list of kinds of works", QStringLiteral("kinds.csv"), raising([this](const QString &target) {
                            TCollProcentRasc kinds;
                            for (int id = 1; id <= Amount(1, 1000); ++id) {
                                auto kind = std::make_unique<TProcentRasc>();
                                kind->ID = id;
                                kind->Set_Value(0, 12.5);
                                kinds.Add(std::move(kind));
                            }
                            SaveVidRabCsv(kinds, target);
                        })});
        rows.push_back({"a stream saved to a file (the organisations' archive)", QStringLiteral("companies.arh"),
                        raising([this](const QString &target) {
                            TMemoryStream(QByteArray(Amount(512, 64 * 1024), 'o')).SaveToFile(target);
                        })});
        // The administrator's update packages: the package, the script of
        // its statements, the list a tool writes.
        rows.push_back({"the update package made", QStringLiteral("update.xml"), [this](const QString &target) {
                            return RunPackageBuilder(
                                SampleBase(),
                                [this, target](TfmUpgrageMake &window) {
                                    window.mem_Discr->setPlainText(Statements(Amount(0, 300)).join(u'\n'));
                                    window.e_Guid->setText(QStringLiteral("B0000000-0000-0000-0000-000000000001"));
                                    window.e_Name->setText(QStringLiteral("Оновлення"));
                                    window.e_file->setText(target);
                                    window.btnCreateClick();
                                },
                                Tr(QStringLiteral("Формирование обновления завершено!")));
                        }});
        rows.push_back({"the update's script of statements", QStringLiteral("script.sql"), [this](const QString &target) {
                            return RunPackageBuilder(
                                SampleBase(),
                                [this, target](TfmUpgrageMake &window) {
                                    window.lbox_SQL->addItems({QStringLiteral("update LISTBOOK set NAME = 'x'"),
                                                               QStringLiteral("delete from BOOK where 1 = 0")});
                                    window.lbox_SQL->addItems(Statements(Amount(0, 300)));
                                    window.SaveSqlScript(target);
                                },
                                Tr(QStringLiteral("Скрипт успешно сохранен")));
                        }});
        rows.push_back({"the corrections listed by an update tool", QStringLiteral("popr.csv"), [this](const QString &target) {
                            return RunPackageBuilder(
                                SampleBase(),
                                [target](TfmUpgrageMake &window) {
                                    window.ToolFiles.PoprCsv = target;
                                    window.RunTool(QStringLiteral("Поправки"));
                                },
                                Tr(QStringLiteral("Формирование списка поправок завершено i= ")));
                        }});
        rows.push_back({"an e-document archive downloaded", QStringLiteral("signed.zip"),
                        [this](const QString &target) { return DownloadArchive(target, Amount(2048, 64 * 1024)); }});
        // The rate editor's list of visible parameters; for room for half
        // of it, a list as long as pages go.
        rows.push_back({"the rate editor's list of visible parameters", QStringLiteral("Editor_listofparams.txt"),
                        [this](const QString &target) {
                            QList<int> params;
                            for (int n = 0; n < Amount(EditRascParamCount, 4000); ++n)
                                params << n % EditRascParamCount;
                            TWritten written;
                            QString error;
                            written.Claimed = SaveVisibleParams(target, params, &error);
                            written.Told << error;
                            return written;
                        }});
        rows.push_back({"the registry store", QStringLiteral("registry.ini"),
                        [this](const QString &target) {
                            TRegistryStore store(target);
                            TWritten written;
                            written.Claimed = store.WriteString(QStringLiteral("SOFTWARE\\Tarvimo"),
                                                                QStringLiteral("Note"), Noise(Amount(64, 16 * 1024)));
                            written.Told << store.Error();
                            return written;
                        },
                        false, {QStringLiteral("registry.ini.lock")}});
        return rows;
    }

    // The expectations on one writer's try.
    static void ExpectRefused(const TWritten &written)
    {
        EXPECT_FALSE(written.Claimed) << "reported as written";
        const QString reason = NoSpaceReason();
        EXPECT_TRUE(std::any_of(written.Told.begin(), written.Told.end(),
                                [&](const QString &text) { return text.contains(reason); }))
            << "the reason \"" << reason.toStdString() << "\" is not in: " << written.Told.join(u'|').toStdString();
        EXPECT_TRUE(written.Unexpected.isEmpty()) << written.Unexpected.join(u'|').toStdString();
    }

    // The writer on a file system that holds an earlier file of the
    // target's name and has room for `room` bytes more: refused with the
    // reason, the earlier file as it was, and no other file left.
    static void ExpectRefusedBesideTheEarlierFile(const TRow &row, TFullFileSystem &full, qint64 room)
    {
        ASSERT_TRUE(full.Put(row.FileName, EarlierFile));
        ASSERT_TRUE(full.Fill(room));
        ExpectRefused(row.Write(full.FilePath(row.FileName)));
        QFile earlier(full.FilePath(row.FileName));
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), EarlierFile) << "the earlier file was changed";
        EXPECT_EQ(full.Entries(), TargetEntries(row.FileName, row.Beside)) << "files left behind";
    }

    // The files and folders below the folder, sorted.
    static QStringList Entries(const QString &folder)
    {
        QStringList out;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    // The target, the folders it lies in and what is kept beside it.
    static QStringList TargetEntries(const QString &fileName, const QStringList &beside = {})
    {
        QStringList out{fileName};
        const QString folder = QFileInfo(fileName).path();
        for (const QString &kept : beside)
            out << (folder == QLatin1String(".") ? kept : folder + QLatin1Char('/') + kept);
        for (QString folder = QFileInfo(fileName).path(); folder != QLatin1String(".");
             folder = QFileInfo(folder).path())
            out << folder;
        out.sort();
        return out;
    }

    // The sample normative base in a data module of its own, made once for
    // the rows that read it, and the program's data module while a row runs.
    struct TSampleBase {
        TSampleBase() : Dbs(TTestNormBase::Sample)
        {
            Dm.DB.SetAccount(DefaultIBAccount());
            Dm.DB.SetDatabaseName(Dbs.Normative());
            Dm.DB.Open();
        }
        ~TSampleBase()
        {
            if (Dm.DB.DefaultTransaction().InTransaction())
                Dm.DB.DefaultTransaction().Commit();
            Dm.DB.Close();
        }
        TTestDatabases Dbs;
        TdmData Dm;
    };
    class TScopedDataModule {
    public:
        explicit TScopedDataModule(TdmData &dm) : FSaved(std::exchange(dmData, &dm)) {}
        ~TScopedDataModule() { dmData = FSaved; }

    private:
        TdmData *FSaved;
    };
    TdmData &SampleBase()
    {
        if (!Sample)
            Sample = std::make_unique<TSampleBase>();
        return Sample->Dm;
    }

    // The package builder on the sample base; the archives of its sections
    // run in their own window and end by themselves.
    static TWritten RunPackageBuilder(TdmData &base, const std::function<void(TfmUpgrageMake &window)> &command,
                                      const QString &success)
    {
        const TScopedDataModule inForce(base);
        TfmUpgrageMake window(nullptr, &base.DB);
        TModalAnswers answers([](QWidget *shown) { return dynamic_cast<TfmBaseArchive *>(shown) != nullptr; });
        command(window);
        return TWritten{std::any_of(answers.Boxes.begin(), answers.Boxes.end(),
                                    [&](const QString &text) { return text.startsWith(success); }),
                        answers.Boxes, answers.Unexpected};
    }

    // An e-document downloaded from a stand-in of the service into the file
    // the save dialog gives.
    static TWritten DownloadArchive(const QString &target, int size)
    {
        TTestEdocService service;
        EXPECT_TRUE(service.Listening());
        QTemporaryDir etc;
        const ScopedEnv etcInForce("BORVINA_ETC", etc.path());
        TRegistryStore machine(TRegistryScope::Machine);
        EXPECT_TRUE(machine.WriteString(VchasnoSettingsKey(), QStringLiteral("VchasnoUrl"), service.BaseUrl()));
        EXPECT_TRUE(machine.WriteString(VchasnoSettingsKey(), QStringLiteral("VchasnoCaFile"), service.CaFile()));
        TWritten written;
        TVchasnoSvc client;
        client.Message = [&written](const QString &text, TVchasnoIcon) { written.Told << text; };
        client.SetDownloadFolder(etc.filePath(QStringLiteral("Downloads")));
        client.SetToken(QStringLiteral("tok-42"));
        client.AskSaveFileName = [target](const QString &, const QString &, const QString &) { return target; };
        service.Script(200, "OK", QByteArray("PK\x03\x04") + QByteArray(size, 'z'));
        written.Claimed = !client.GetDocArchive(QStringLiteral("D-1")).isEmpty();
        return written;
    }

    // Digits that do not compress, `length` of them.
    static QString Noise(int length)
    {
        QString out;
        quint32 state = 12345;
        for (int i = 0; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            out += QChar(u'0' + (state >> 16) % 10);
        }
        return out;
    }
    // `count` statements of an update package that change nothing.
    static QStringList Statements(int count)
    {
        QStringList out;
        for (int n = 1; n <= count; ++n)
            out << QStringLiteral("update LISTBOOK set NAME = NAME where TPBOOK = %1").arg(n);
        return out;
    }

    // How much each writer is given to write: more where the file system
    // leaves room for half of it, so that half is more than the page the
    // file system gives room in.
    bool Bulky = false;
    int Amount(int usual, int bulky) const { return Bulky ? bulky : usual; }
    QTemporaryDir Templates;
    QTemporaryDir Work;
    std::unique_ptr<TSampleBase> Sample;
    TUserDataSet Rows;
    TCollSmetaDocument Proj;
    TSmetaDocument *Estimate = nullptr;
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
};

TEST_F(UserFileWriters, OnTheFullDeviceEveryWriterFailsWithTheReason)
{
    int n = 0;
    for (const TRow &row : Table()) {
        if (!row.OnDevice)
            continue;
        SCOPED_TRACE(row.Name);
        const QString folder = Work.filePath(QStringLiteral("device-%1").arg(++n));
        const QString target = QDir(folder).filePath(row.FileName);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
        ASSERT_TRUE(MakeFullDevice(target)) << target.toStdString();
        ExpectRefused(row.Write(target));
        EXPECT_TRUE(IsFullDevice(target)) << "the device was replaced";
        EXPECT_EQ(Entries(folder), TargetEntries(row.FileName)) << "files left behind";
    }
}

TEST_F(UserFileWriters, OnAFullFileSystemEveryWriterFailsAndTheEarlierFileStays)
{
    for (const TRow &row : Table()) {
        SCOPED_TRACE(row.Name);
        TFullFileSystem full;
        if (!full.Available())
            GTEST_SKIP() << "no full file system: " << full.Why().toStdString();
        ExpectRefusedBesideTheEarlierFile(row, full, 0);
    }
}

// With room for about half of what a writer writes, its first bytes go out
// and a later write is short or refused: the message still names the
// system's reason, and the earlier file stays as it was. What each writer
// writes is measured first where there is room.
TEST_F(UserFileWriters, WithRoomForHalfTheFileEveryWriterFailsWithTheReason)
{
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    Bulky = true;
    Rows.RangeEndCount = 2000;
    // The corrections the update tool lists, 128 times over.
    for (int twice = 0; twice < 7; ++twice)
        ExecCommit(SampleBase().DB, QStringLiteral("insert into POPR (CODE, PR) select CODE, PR from POPR "
                                                   "where CODE containing '00И1'"));
    int n = 0;
    for (const TRow &row : Table()) {
        SCOPED_TRACE(row.Name);
        const QString measured = QDir(Work.filePath(QStringLiteral("room-%1").arg(++n))).filePath(row.FileName);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(measured).path()));
        const TWritten written = row.Write(measured);
        ASSERT_TRUE(written.Claimed) << written.Told.join(u'|').toStdString();
        const qint64 size = QFileInfo(measured).size();
        // The file system gives room in pages: half of the file must be one.
        ASSERT_GE(size, 2 * page) << "too small to be written half";
        TFullFileSystem full(size + 256 * 1024);
        if (!full.Available())
            GTEST_SKIP() << "no full file system: " << full.Why().toStdString();
        ExpectRefusedBesideTheEarlierFile(row, full, size / 2);
    }
}

} // namespace
