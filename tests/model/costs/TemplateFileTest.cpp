/*
 * Checks how template files are named, written and read, and how lists of user coefficients are
 * stored in them. A file holds a short header with the kind of template, a title in Windows-1251
 * and a body whose layout the header does not describe. The list functions wrap the general save
 * and load: they write the serialized list as the body and test the kind before reading it back.
 * Each test works in its own temporary directory.
 */
#include "TestSupport.h"
#include "Translation.h"
#include "UKoeffBase.h"
#include "UTemplateFile.h"
#include "Win1251.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray FileBytes(const QString &name)
{
    QFile f(name);
    // A file that cannot be opened reads as empty, so a comparison with expected bytes fails
    // instead of crashing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    // ASSERT_TRUE leaves just this helper, not the calling test, which would carry on after the
    // recorded failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(TemplateFile, Names)
{
    EXPECT_EQ(TemplateFileName(QStringLiteral("/t/koef")), QStringLiteral("/t/koef.tmpl"));
    EXPECT_EQ(TemplateFileName(QStringLiteral("/t/koef.tmpl")), QStringLiteral("/t/koef.tmpl"));
    EXPECT_EQ(TemplateFileName(QStringLiteral("/t/koef.TMPL")), QStringLiteral("/t/koef.TMPL"));
    // The extension counts only at the very end of the file name, in any letter case; ".tmpl" in
    // the middle or in a directory name does not stop it from being added.
    EXPECT_EQ(TemplateFileName(QStringLiteral("/t/koef.tmpl.bak")), QStringLiteral("/t/koef.tmpl.bak.tmpl"));
    EXPECT_EQ(TemplateFileName(QStringLiteral("/t.tmpl/koef")), QStringLiteral("/t.tmpl/koef.tmpl"));
    EXPECT_EQ(KoeffUsersFileName, QStringLiteral("KoeffUsers.tmpl"));
}

TEST(TemplateFile, ShapeAndRoundTrip)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("a.tmpl"));
    SaveTemplateFile(name, tmplStructDC, QStringLiteral("шаблон"), Hex("01 02 03"));
    // Two bytes come from the template kind, then the title length as a 16-bit little-endian
    // number (06 00), six title bytes in Windows-1251, and the body up to the end of the file
    // without a length of its own.
    EXPECT_EQ(FileBytes(name), Hex("02 03 06 00 F8 E0 E1 EB EE ED 01 02 03"));

    TTemplateFile t;
    LoadTemplateFile(name, t);
    EXPECT_EQ(t.Mask, tmplStructDC);
    EXPECT_EQ(t.Title, QStringLiteral("шаблон"));
    // The body must be positioned at its start, ready to be handed to a loader.
    EXPECT_EQ(t.Body.Position(), 0);
    EXPECT_EQ(t.Body.Bytes(), Hex("01 02 03"));

    // Rewriting replaces the whole file.
    SaveTemplateFile(name, tmplNalog, QString(), QByteArray());
    EXPECT_EQ(FileBytes(name), Hex("01 01 00 00"));

    // The title claims five bytes but one follows, which is a read error; a file that cannot be
    // opened raises ETemplateFile instead.
    WriteBytes(name, Hex("01 04 05 00 41"));
    EXPECT_THROW(LoadTemplateFile(name, t), EReadError);
    EXPECT_THROW(LoadTemplateFile(dir.filePath(QStringLiteral("none.tmpl")), t), ETemplateFile);
}

TEST(TemplateFile, FailedWriteLeavesNothingHalfDone)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("missing/b.tmpl"));
    // Missing directories are not created.
    EXPECT_THROW(SaveTemplateFile(name, tmplKoeffUsers, QStringLiteral("t"), Hex("00")), ETemplateFile);
    EXPECT_FALSE(QFile::exists(name));

    // A title without a Windows-1251 form is refused before the file is touched.
    const QString kept = dir.filePath(QStringLiteral("kept.tmpl"));
    SaveTemplateFile(kept, tmplKoeffUsers, QStringLiteral("old"), Hex("AA"));
    const QByteArray before = FileBytes(kept);
    EXPECT_THROW(SaveTemplateFile(kept, tmplKoeffUsers, QStringLiteral("日本"), Hex("BB")), ECodecError);
    EXPECT_EQ(FileBytes(kept), before);
    // The listing also proves that no temporary file was left beside the kept one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.tmpl")});
}

TEST(TemplateFile, UserCoefficientTemplates)
{
    QTemporaryDir dir;
    TCollKoefficent list(QStringLiteral("К"));
    for (const char *code : {"A", "B"}) {
        auto k = std::make_unique<TKoefficent>();
        k->Code = QString::fromUtf8(code);
        k->DocVer = 1;
        list.Add(std::move(k));
    }
    // The name is given without an extension, as saving has to add it.
    const QString chosen = dir.filePath(QStringLiteral("mine"));
    SaveKoeffListToTemplate(chosen, list);
    const QString name = chosen + QStringLiteral(".tmpl");
    ASSERT_TRUE(QFile::exists(name));

    TTemplateFile t;
    LoadTemplateFile(name, t);
    EXPECT_EQ(t.Mask, tmplKoeffUsers);
    EXPECT_EQ(t.Title, Tr(QStringLiteral("архив пользовательских коэффициентов")));
    TMemoryStream body;
    list.SaveToStream(body);
    EXPECT_EQ(t.Body.Bytes(), body.Bytes());

    TCollKoefficent read(QStringLiteral("К"));
    LoadKoeffListFromTemplate(name, read);
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetItem(1)->Code, QStringLiteral("B"));

    // A template of another kind is refused, and the list stays as it was.
    const QString other = dir.filePath(QStringLiteral("struct.tmpl"));
    // The body is a valid coefficient list, so the refusal can come only from the template kind.
    SaveTemplateFile(other, tmplStructDC, QStringLiteral("шаблон структуры договорной цены"), body.Bytes());
    try {
        LoadKoeffListFromTemplate(other, read);
        FAIL() << "a cost-structure template was accepted";
    } catch (const ETemplateFile &e) {
        EXPECT_EQ(e.Message(), Tr(QStringLiteral("Данный файл не является архивом пользовательских коэффициентов!")));
    }
    EXPECT_EQ(read.GetCount(), 2);
}
