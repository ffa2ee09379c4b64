// The preview of an unapplied contract price: the model shows the edited
// contract price, and the project gets its own contract price back byte
// for byte (its sums too) after a preview, a template that cannot be
// loaded, an error of the report window, and without a window.

#include "DogCenaTestSupport.h"
#include "Streams.h"
#include "UFReportCore.h"
#include "UPrintDogCena.h"

#include <QTemporaryDir>

#include <stdexcept>

namespace {

// Runs PrintDocDogovorPriceOn with an edited contract price and checks that the project's own one
// comes back unchanged. SetUp fills the project and takes a snapshot of it; a test then puts a
// lambda into the DogCenaPreview hook in place of the report window, or leaves the hook empty, and
// ends with ExpectRestored.
class PrintDogCenaTest : public DogCenaTest {
protected:
    void SetUp() override
    {
        DogCenaTest::SetUp();
        Stub2P(0, "1", 1000, vzProj);
        DC().PrintYearDC = QStringLiteral("2025");
        DC().FSummaDC_full = 4321;
        Edited.PrintYearDC = QStringLiteral("2031");
        // Taken after the last change to the contract price; a later change in SetUp would make
        // every comparison of the bytes fail.
        Saved = Bytes(DC());
        Object = &DC();
    }
    // The hook outlives the test, and its lambdas capture local variables by reference, so it must
    // be emptied here.
    void TearDown() override { DogCenaPreview() = nullptr; }
    static QByteArray Bytes(const TDogovorCena &dc)
    {
        TMemoryStream stream;
        dc.SaveToStream(stream);
        return stream.Bytes();
    }
    void ExpectRestored()
    {
        // Equal bytes would also pass for a copy, so the address is compared as well.
        EXPECT_EQ(&DC(), Object) << "the project's own object";
        EXPECT_EQ(Bytes(DC()), Saved);
        EXPECT_EQ(DC().FSummaDC_full, 4321) << "no sum of the preview left in it";
        EXPECT_EQ(DC().PrintYearDC, "2025");
    }

    TDogovorCena Edited;
    QByteArray Saved;
    TDogovorCena *Object = nullptr;
};

TEST_F(PrintDogCenaTest, PreviewShowsTheEditsAndRestores)
{
    QString seen;
    DogCenaPreview() = [&](QWidget *, std::unique_ptr<TClassPrintDogCena> model) {
        seen = model->PublishedText(QStringLiteral("PrintYearDC"));
    };
    PrintDocDogovorPriceOn(nullptr, Proj, nullptr, Edited);
    EXPECT_EQ(seen, "2031");
    ExpectRestored();
}

TEST_F(PrintDogCenaTest, WindowErrorStillRestores)
{
    DogCenaPreview() = [](QWidget *, std::unique_ptr<TClassPrintDogCena>) {
        throw std::runtime_error("report window");
    };
    EXPECT_THROW(PrintDocDogovorPriceOn(nullptr, Proj, nullptr, Edited), std::runtime_error);
    ExpectRestored();
}

TEST_F(PrintDogCenaTest, TemplateThatCannotBeLoadedShowsNothing)
{
    QTemporaryDir empty;
    bool loaded = true;
    QString error;
    DogCenaPreview() = [&](QWidget *, std::unique_ptr<TClassPrintDogCena> model) {
        TFReportCore core;
        // The folder is empty, so LoadReport finds no template there and has to report it through
        // its result and the error text.
        core.ProgramFolder = empty.path();
        core.SetClassPrintFR(std::move(model));
        loaded = core.LoadReport(core.Report1(), 4, 0, false, true, error);
    };
    PrintDocDogovorPriceOn(nullptr, Proj, nullptr, Edited);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(error.isEmpty());
    ExpectRestored();
}

TEST_F(PrintDogCenaTest, WithoutWindowAndWithAContractOfTheOtherKind)
{
    PrintDocDogovorPriceOn(nullptr, Proj, nullptr, Edited);
    ExpectRestored();
    // The first call passed without a hook; a contract price of another kind is refused with an
    // exception, and the project must be intact after that too.
    auto other = CreateDogovorCena(1);
    EXPECT_THROW(PrintDocDogovorPriceOn(nullptr, Proj, nullptr, *other), std::logic_error);
    ExpectRestored();
}

} // namespace
