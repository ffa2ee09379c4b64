// The working copy of the additional-costs window: templates by kind, the
// total and result lines, deleting, and switching the tax variant.

#include "TestSupport.h"
#include "UClassNalog.h"
#include "UDopZatratiWork.h"
#include "UTemplateFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds the formula from the variable, so А1 becomes "А1 = 10" and the two cannot disagree.
std::unique_ptr<TDopZatrati> Plain(const QString &var)
{
    auto d = std::make_unique<TDopZatrati>();
    d->SetNameVar(var);
    d->SetFormula(var + QStringLiteral(" = 10"));
    d->Name[0] = var;
    return d;
}

QStringList Vars(const TCollDopZatrati &list)
{
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetItem(i)->NameVar();
    return out;
}

// Gives a reference into the global tax list, without a copy; the index has to be within that
// list's count.
const TCollDopZatrati &Variant(int index)
{
    return NalogsGlobRef().GetItem(index)->CollDZ;
}

const QString &TaxNames()
{
    return NalogsGlobRef().dzNameVarText();
}

// A project list: two plain lines, then the tax lines of the first variant.
void FillProject(TCollDopZatrati &list)
{
    // Appends without clearing, so the list has to come in empty for the plain lines to stand
    // first.
    list.Add(Plain(QStringLiteral("А1")));
    list.Add(Plain(QStringLiteral("Б2")));
    AssignNalogs(&list, Variant(NalogsGlobRef().GetActiveIndex()), TaxNames(), false);
}

TEST(DopZatratiWork, TemplatesAreTakenOnlyOfTheModesOwnKind)
{
    ScopedLanguage russian(QStringLiteral("ru"));
    QTemporaryDir dir;
    TCollDopZatrati lines;
    lines.Add(Plain(QStringLiteral("ШАБЛ")));
    // One body serves all the cases. The files then differ in their mask alone, and a refusal can
    // only come from it.
    TMemoryStream body;
    lines.SaveToStream(body);

    struct Case {
        TDopZatMode mode;
        uint16_t mask;
        const char16_t *refusal; // empty: taken
    };
    // 0x0101 is the project's kind and 0x0201 the estimate's. Each is taken in its own mode and
    // refused by name in the other, while 0x0301 and 0x0501 are refused in both with the general
    // text.
    const Case cases[] = {
        {dzmProject, 0x0101, u""},
        {dzmEstimate, 0x0201, u""},
        {dzmProject, 0x0201, u"Данный файл является шаблоном начислений по смете!"},
        {dzmEstimate, 0x0101, u"Данный файл является шаблоном начислений в проекте!"},
        {dzmProject, 0x0301, u"Данный файл не является шаблоном дополнительных затрат!"},
        {dzmEstimate, 0x0301, u"Данный файл не является шаблоном дополнительных затрат!"},
        {dzmProject, 0x0501, u"Данный файл не является шаблоном дополнительных затрат!"},
        {dzmEstimate, 0x0501, u"Данный файл не является шаблоном дополнительных затрат!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::number(c.mask, 16).toStdString() + " mode " + std::to_string(c.mode));
        const QString file = dir.filePath(QStringLiteral("t.tmpl"));
        SaveTemplateFile(file, c.mask, QStringLiteral("x"), body.Bytes());
        TCollDopZatrati source;
        // The old line shows what became of the copy: replaced by ШАБЛ when the template is taken,
        // still there when it is refused.
        source.Add(Plain(QStringLiteral("СТАР")));
        TDopZatratiWork work(c.mode, source);
        const QString refusal = QString::fromUtf16(c.refusal);
        EXPECT_EQ(DopZatTemplateRefusal(c.mask, c.mode), refusal);
        if (refusal.isEmpty()) {
            work.LoadTemplate(file);
            EXPECT_EQ(Vars(work.List()), QStringList{QStringLiteral("ШАБЛ")});
            EXPECT_TRUE(work.Modify);
        } else {
            try {
                work.LoadTemplate(file);
                // Reached when the load did not throw, which is a failure for a refused kind.
                ADD_FAILURE() << "taken";
            } catch (const EDopZatTemplate &e) {
                EXPECT_EQ(e.Message(), refusal);
            }
            EXPECT_EQ(Vars(work.List()), QStringList{QStringLiteral("СТАР")});
            EXPECT_FALSE(work.Modify);
        }
    }
}

TEST(DopZatratiWork, SavedTemplateReadsBackAndACutFileLeavesTheCopy)
{
    QTemporaryDir dir;
    TCollDopZatrati source;
    FillProject(source);
    TDopZatratiWork saved(dzmProject, source);
    // Saving returns the real path, with the extension added. The caller has to go on with that
    // path and not with the one it passed in.
    const QString file = saved.SaveTemplate(dir.filePath(QStringLiteral("налоги")));
    EXPECT_TRUE(file.endsWith(QStringLiteral("налоги.tmpl")));

    TTemplateFile header;
    LoadTemplateFile(file, header);
    EXPECT_EQ(header.Mask, 0x0101);

    TCollDopZatrati other;
    other.Add(Plain(QStringLiteral("СТАР")));
    TDopZatratiWork work(dzmProject, other);
    work.LoadTemplate(file);
    // Loading replaces the copy and does not add to it: СТАР is gone, and the names match the
    // source in order.
    EXPECT_EQ(Vars(work.List()), Vars(source));

    // Cut inside the last line, and cut right after the header.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Read whole before the loop, because the cut versions are written over the same file.
    const QByteArray whole = f.readAll();
    f.close();
    // A valid mask and title with no lines after them, so the load gets past the check of the kind
    // and fails on the missing body.
    TMemoryStream headerOnly;
    headerOnly.WriteValue<uint16_t>(0x0101);
    StrToStream(headerOnly, DopZatTemplateTitle(dzmProject));
    for (const QByteArray &cut : {whole.left(whole.size() - 7), headerOnly.Bytes()}) {
        QFile w(file);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(cut);
        w.close();
        // A new copy for each cut, so the second check does not rest on what the first load left.
        // The list and the flag must change only after the file has been read to its end.
        TDopZatratiWork fresh(dzmProject, other);
        EXPECT_ANY_THROW(fresh.LoadTemplate(file));
        EXPECT_EQ(Vars(fresh.List()), QStringList{QStringLiteral("СТАР")});
        EXPECT_FALSE(fresh.Modify);
    }
}

TEST(DopZatratiWork, FirstLineOfAnEstimateBringsTheTotalLine)
{
    TCollDopZatrati empty;
    TDopZatratiWork work(dzmEstimate, empty);
    // The returned index is that of the added line, not of the total line that follows it.
    const int at = work.AddLine(Plain(QStringLiteral("ПП1")));
    EXPECT_EQ(at, 0);
    EXPECT_TRUE(work.Modify);
    EXPECT_EQ(Vars(work.List()), (QStringList{QStringLiteral("ПП1"), dzTotalLineVar}));
    // A total line that comes with the first addition gets a different name from one put back by
    // KeepTotalLine, as the estimate below shows.
    EXPECT_EQ(work.List().GetItem(1)->Name[0], DzTotalFirstNameRu);

    // The total line cannot be deleted; the plain line can, and a list
    // left with the total line alone loses it on the next reload.
    EXPECT_FALSE(work.DeleteLine(1));
    // Deleting the plain line leaves the total line behind for the moment; the call that follows
    // is what removes it.
    EXPECT_TRUE(work.DeleteLine(0));
    work.KeepTotalLine();
    EXPECT_EQ(work.List().GetCount(), 0);

    // A list without any total line gets one, named for a reload; an
    // inspection estimate keeps none.
    TCollDopZatrati one;
    one.Add(Plain(QStringLiteral("ПП1")));
    one.Add(Plain(QStringLiteral("ПП2")));
    TDopZatratiWork estimate(dzmEstimate, one);
    estimate.KeepTotalLine();
    EXPECT_EQ(Vars(estimate.List()).last(), dzTotalLineVar);
    EXPECT_EQ(estimate.List().GetItem(2)->Name[0], DzTotalNameRu);
    // The third argument makes this an inspection estimate. The same two lines go in, and the
    // count stays at 2 where the ordinary estimate reached 3.
    TDopZatratiWork inspection(dzmEstimate, one, 3);
    inspection.KeepTotalLine();
    EXPECT_EQ(inspection.List().GetCount(), 2);
}

TEST(DopZatratiWork, ProjectLinesGoBeforeTheResultLineWhichGoesWithTheLastPlainLine)
{
    TCollDopZatrati taxesOnly;
    AssignNalogs(&taxesOnly, Variant(NalogsGlobRef().GetActiveIndex()), TaxNames(), false);
    const QStringList taxes = Vars(taxesOnly);
    ASSERT_FALSE(taxes.isEmpty());

    TDopZatratiWork work(dzmProject, taxesOnly);
    // With taxes alone in the list, the new line goes to the very top and the result line is put
    // between it and the taxes.
    EXPECT_EQ(work.AddLine(Plain(QStringLiteral("ПП1"))), 0);
    EXPECT_EQ(Vars(work.List()), (QStringList{QStringLiteral("ПП1"), dzResultLineVar} + taxes));
    // The next one goes right before "RESULT_".
    EXPECT_EQ(work.AddLine(Plain(QStringLiteral("ПП2"))), 1);
    EXPECT_EQ(Vars(work.List()),
              (QStringList{QStringLiteral("ПП1"), QStringLiteral("ПП2"), dzResultLineVar} + taxes));

    EXPECT_TRUE(work.DeleteLine(0));
    EXPECT_EQ(Vars(work.List()), (QStringList{QStringLiteral("ПП2"), dzResultLineVar} + taxes));
    // Index 0 again: after the first deletion ПП2 has moved up into that place.
    EXPECT_TRUE(work.DeleteLine(0));
    EXPECT_EQ(Vars(work.List()), taxes);
}

TEST(DopZatratiWork, ATaxSwitchKeepsTheOtherLinesInOrder)
{
    TCollDopZatrati source;
    FillProject(source);
    TDopZatratiWork work(dzmProject, source);
    // The same working copy goes through the variants one after another, so tax lines left over
    // from an earlier variant would show up as extra names.
    for (int v = 0; v < NalogsGlobRef().GetCount(); ++v) {
        SCOPED_TRACE(v);
        work.SetNalog(Variant(v), TaxNames());
        TCollDopZatrati expected;
        // The expected list is built from scratch for the variant. A switch has to give the same
        // list as assigning that variant to the plain lines alone.
        expected.Add(Plain(QStringLiteral("А1")));
        expected.Add(Plain(QStringLiteral("Б2")));
        AssignNalogs(&expected, Variant(v), TaxNames(), false);
        EXPECT_EQ(Vars(work.List()).mid(0, 2), (QStringList{QStringLiteral("А1"), QStringLiteral("Б2")}));
        EXPECT_EQ(Vars(work.List()), Vars(expected));
        EXPECT_TRUE(work.Modify);
    }
}

} // namespace
