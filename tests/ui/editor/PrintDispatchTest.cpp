// The print decision of the project window: every estimating method,
// document type, DSTU type and chooser answer, and the cases that pick
// one path over another.

#include "UInterfaceSmeta.h"
#include "UPrintDispatch.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using P = TPrintPath;

// Each row feeds one request and one chooser answer to DecidePrint and compares all four fields of
// the result. The failed checks don't stop the loop, so one run reports every row that went wrong.
TEST(PrintDispatch, ChosenPathsAndDocuments)
{
    // A request lists document type, estimating method, estimate kind and DSTU type in that order.
    // An expected value of {} is the decision to print nothing, as after a cancelled chooser.
    struct Case {
        const char *name;
        TPrintRequest request;
        // -1 means that no form was chosen: the chooser was cancelled, or it is not shown for that
        // document, as with the ДБН project and the consequence class.
        int subType;
        TPrintDecision expected;
    };
    // The sub-type may change the document, the sub-type or the path. For 2-П through the engine,
    // 3 becomes pdCheck2P and 4 or 6 becomes pd3Na, while 7 stays pd2P. For 3-П, 5 is passed on as
    // 1, and 2 or 7 goes to the own preview. A preview row expects sub-type 0 and Dbn false
    // whatever was chosen.
    const Case cases[] = {
        {"ДБН project: own preview, no chooser", {pdProject, 0, -1, 0}, -1, {P::Preview, pdProject, 0, false}},
        {"ДСТУ project through the engine", {pdProject, 1, -1, 0}, 1, {P::Engine, pdProject, 1, false}},
        {"ДСТУ project, chooser cancelled", {pdProject, 3, -1, 0}, -1, {}},
        {"2-П of a ДБН project: own preview", {pd2P, 0, tdBase, 0}, 3, {P::Preview, pd2P, 0, false}},
        {"2-П, method 1, DSTU 0: own preview", {pd2P, 1, tdBase, 0}, 0, {P::Preview, pd2P, 0, false}},
        {"2-П, method 2, DSTU 0: ДБН model", {pd2P, 2, tdBase, 0}, 0, {P::Engine, pd2P, 0, true}},
        {"2-П DSTU 1: document itself", {pd2P, 1, tdBase, 1}, 1, {P::Engine, pd2P, 1, false}},
        {"2-П checking estimate", {pd2P, 1, tdBase, 1}, 3, {P::Engine, pdCheck2P, 3, false}},
        {"2-П form 3-На", {pd2P, 1, tdBase, 1}, 4, {P::Engine, pd3Na, 4, false}},
        {"2-П guidance No. 67 as 3-На", {pd2P, 1, tdBase, 1}, 6, {P::Engine, pd3Na, 6, false}},
        {"2-П sub-type 7 is the document", {pd2P, 1, tdBase, 1}, 7, {P::Engine, pd2P, 7, false}},
        {"3-П simplified as contract price", {pd3P, 1, tdManual, 1}, 5, {P::Engine, pd3P, 1, false}},
        {"3-П sub-type 2: own preview", {pd3P, 1, tdManual, 1}, 2, {P::Preview, pd3P, 0, false}},
        {"3-П sub-type 7: own preview", {pd3P, 4, tdManual, 2}, 7, {P::Preview, pd3P, 0, false}},
        {"construction cost, DSTU 0: ДБН model", {pdSMR, 0, tdSMR, 0}, 0, {P::Engine, pdSMR, 0, true}},
        {"construction cost as form 2-П", {pdSMR, 1, tdSMR, 1}, 2, {P::Engine, pdSMR, 0, false}},
        {"inspection sub-type 2: own preview", {pdObserve, 1, tdObserve, 1}, 2, {P::Preview, pdObserve, 0, false}},
        {"ASUTP through the engine", {pdASUTP, 5, tdASUTP, 3}, 4, {P::Engine, pdASUTP, 4, false}},
        {"expertise sub-type 5: own preview", {pdExpertiza, 1, tdExpertiza, 1}, 5, {P::Preview, pdExpertiza, 0, false}},
        {"road audit", {pdAuto, 2, tdAuto, 2}, 0, {P::Engine, pdAuto, 0, false}},
        {"a 2-П estimate printed as type 3: own preview", {pdSMR, 1, tdBase, 1}, 0, {P::Preview, pdSMR, 0, false}},
        {"consequence class, no chooser", {pdCategory, 0, tdCategory, 0}, -1, {P::WordReport, pdCategory, 0, false}},
        {"consequence class under the engine", {pdCategory, 3, tdCategory, 1}, -1, {P::WordReport, pdCategory, 0, false}},
        {"engine with DSTU type 6: nothing", {pd2P, 2, tdBase, 6}, 0, {}},
        {"chooser cancelled outside the engine", {pd2P, 0, tdBase, 0}, -1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TPrintDecision d = DecidePrint(c.request, c.subType);
        // Compared as int, so a failure shows the two paths as plain numbers.
        EXPECT_EQ(int(d.Path), int(c.expected.Path));
        EXPECT_EQ(d.Document, c.expected.Document);
        EXPECT_EQ(d.SubType, c.expected.SubType);
        EXPECT_EQ(d.Dbn, c.expected.Dbn);
    }
}

// Walks 6 methods, 8 documents, 6 DSTU types and 9 chooser answers, 2592 combinations, and checks
// rules instead of exact results. The project is not in the list: with method 1 and DSTU type 0 it
// expects Dbn false, which the Dbn rule below would reject.
TEST(PrintDispatch, EveryCombinationKeepsTheRules)
{
    // 90 and 91 are never requested by the list below; a 2-П request turns into them when the
    // checking estimate or form 3-На is chosen.
    const std::set<int> engineDocs = {0, 1, 2, 3, 6, 7, 8, 12, 90, 91};
    // Each document type is paired with its own estimate kind. A mismatched pair, such as pdSMR
    // with tdBase, has its own row in the table above.
    const std::pair<int, int> docs[] = {{pd2P, tdBase},        {pd3P, tdManual},   {pdSMR, tdSMR},
                                        {pdObserve, tdObserve}, {pdASUTP, tdASUTP}, {pdExpertiza, tdExpertiza},
                                        {pdCategory, tdCategory}, {pdAuto, tdAuto}};
    for (int method = 0; method <= 5; ++method)
        for (const auto &[type, kind] : docs)
            for (int dstu = 0; dstu <= 5; ++dstu)
                for (int sub = -1; sub <= 7; ++sub) {
                    SCOPED_TRACE(testing::Message() << method << ' ' << type << ' ' << dstu << ' ' << sub);
                    const TPrintRequest r{type, method, kind, dstu};
                    const TPrintDecision d = DecidePrint(r, sub);
                    // Has to come before the -1 check: the consequence class gets its Word report
                    // even with no chooser answer, so the other order would expect None for it.
                    if (type == pdCategory) {
                        EXPECT_EQ(int(d.Path), int(P::WordReport));
                        continue;
                    }
                    if (sub == -1) {
                        EXPECT_EQ(int(d.Path), int(P::None));
                        continue;
                    }
                    // Restates when the engine may be used. Method 1 with DSTU type 0 gives false
                    // for tdBase but true for tdSMR, which reaches the engine even under method 0.
                    const bool engine = dstu == 1 || method >= 2 || (kind == tdSMR && dstu == 0);
                    // Checked one way only. When the engine may be used, some choices still go to
                    // the own preview, for example 3-П with sub-type 2.
                    if (!engine) {
                        EXPECT_EQ(int(d.Path), int(P::Preview));
                    }
                    if (d.Path == P::Engine) {
                        EXPECT_TRUE(engineDocs.count(d.Document));
                        // The ДБН model goes with DSTU type 0 alone, whatever the method: 2-П
                        // under method 2 has Dbn true with type 0 and false with type 1.
                        EXPECT_EQ(d.Dbn, dstu == 0);
                    }
                    if (d.Path == P::Preview) {
                        // The preview keeps the requested type. 2-П under method 0 with sub-type 3
                        // stays pd2P and does not become the checking estimate.
                        EXPECT_EQ(d.Document, type);
                    }
                }
}

} // namespace
