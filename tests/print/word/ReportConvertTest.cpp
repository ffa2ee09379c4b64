// Reports of the program's templates read back by LibreOffice (one
// conversion run for them all): what a user sees when the copy opens.

#include "BuildClassReportFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// One list of three objects is built into a report from each of six main templates, and the files
// are converted to plain text by a single LibreOffice run and searched for the expected words. All
// reports must be on disk before the process starts; each text is then found again by its template
// number. Without LibreOffice the test is skipped.
class ReportConvert : public TBuildClassReportFixture {};

TEST_F(ReportConvert, ReportsShowNamesCountsClassesAndSignatures)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    TBuildClassObject &a = AddSingle(1, QStringLiteral("Житловий будинок"));
    a.AlwaysPeople = 120;
    a.ObjectCount = 2;
    a.ClassResultPrint = 2;
    TBuildClassObject &b = AddSingle(2, QStringLiteral("Котельня"));
    b.ObjectGO = 1;
    b.ClassResultPrint = 3;
    AddSingle(3, QStringLiteral("Гараж"));
    // The first item is the complex object. Its 300 differs from the first building's 120 * 2 =
    // 240, so finding it proves that the complex object's own value was printed.
    List.First()->AlwaysPeople = 300;
    Signatures.Item(0)->IsPrint = true;
    // Both languages get the same signature because reports of both are checked against one
    // expected text.
    for (int l : {0, 1}) {
        Signatures.Item(0)->Dolg[l] = QStringLiteral("ГІП");
        Signatures.Item(0)->Name[l] = QStringLiteral("Петренко");
    }
    QTemporaryDir dir;
    QStringList files;
    for (int id : {6, 8, 10, 12, 14, 16}) {
        TWordDocument doc = Build(id);
        const QString path = dir.filePath(QStringLiteral("report%1.docx").arg(id));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(doc.Save());
        out.close();
        files << path;
    }
    QProcess office;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A home inside the temporary folder gives LibreOffice a fresh profile, apart from the user's
    // settings and from an instance that is already running.
    env.insert(QStringLiteral("HOME"), dir.path());
    office.setProcessEnvironment(env);
    // The text filter is told to write UTF-8, which the reading below relies on for the Cyrillic
    // words.
    office.start(soffice, QStringList{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                      QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                                      QStringLiteral("--outdir"), dir.path()}
                              + files);
    // The limit is three minutes for all six files together, well above the 30 seconds QProcess
    // waits by default.
    ASSERT_TRUE(office.waitForFinished(180000)) << "LibreOffice did not finish";
    for (int id : {6, 8, 10, 12, 14, 16}) {
        QFile text(dir.filePath(QStringLiteral("report%1.txt").arg(id)));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << "no text of " << id << ": " << office.readAllStandardError().toStdString();
        const QString t = QString::fromUtf8(text.readAll());
        for (const char *name : {"Житловий будинок", "Котельня", "Гараж"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(name))) << id << " lacks " << name;
        EXPECT_TRUE(t.contains(QStringLiteral("(3)"))) << id;
        EXPECT_TRUE(t.contains(QStringLiteral("300"))) << id << ": the complex object's people";
        EXPECT_TRUE(t.contains(QStringLiteral("СС2"))) << id;
        EXPECT_TRUE(t.contains(QStringLiteral("СС3"))) << id;
        EXPECT_TRUE(t.contains(QStringLiteral("ГІП\tПетренко"))) << id;
        // The opening quote marks a placeholder, so no name or signature used in this test may
        // contain one.
        EXPECT_FALSE(t.contains(QStringLiteral("«"))) << id << ": a field kept its placeholder";
        // The title is checked for 6 and 14 in Ukrainian and for 12 and 16 in Russian; 8 and 10
        // have no title check here.
        if (id == 6 || id == 14) {
            EXPECT_TRUE(t.contains(QStringLiteral("ПОЯСНЮВАЛЬНА ЗАПИСКА")));
        }
        if (id == 12 || id == 16) {
            EXPECT_TRUE(t.contains(QStringLiteral("ПОЯСНИТЕЛЬНАЯ ЗАПИСКА")));
        }
        if (id == 14) {
            EXPECT_TRUE(t.contains(QStringLiteral("не встановлено."))) << "the activity kinds of the objects";
        }
    }
}

} // namespace
