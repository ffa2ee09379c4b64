#pragma once
// A Word document (.docx: a zip package of WordprocessingML parts) as the
// program fills report templates: its custom document properties, the
// DOCPROPERTY fields that show them (simple fields and complex fields whose
// code may run over several runs) with results recomputed from the
// properties, its bookmarks, and blocks of body content copied from another
// document after a bookmarked paragraph.
//
// The WordprocessingML main namespace is expected under the prefix "w", as
// Word and LibreOffice write it. Positions are top-level elements of the
// body: a bookmark's "anchor" is the paragraph (or table) of the body that
// holds its start; a block is the body content between two anchors.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

class EWordDocument : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Body content of a document, ready to be inserted into another one.
class TWordBlock {
public:
    TWordBlock();
    ~TWordBlock();
    TWordBlock(TWordBlock &&) noexcept;
    TWordBlock &operator=(TWordBlock &&) noexcept;
    bool IsEmpty() const;

private:
    friend class TWordDocument;
    std::unique_ptr<pugi::xml_document> FNodes;
};

class TWordDocument {
public:
    // Reads the package; raises EWordDocument when it is not a zip with a
    // readable word/document.xml.
    explicit TWordDocument(const QByteArray &docx);
    ~TWordDocument();
    TWordDocument(const TWordDocument &) = delete;
    TWordDocument &operator=(const TWordDocument &) = delete;
    TWordDocument(TWordDocument &&) noexcept;
    TWordDocument &operator=(TWordDocument &&) noexcept;

    // The package with every part, the edited ones written anew.
    QByteArray Save() const;
    // A package that holds a readable main document.
    static bool IsDocx(const QByteArray &bytes);

    // --- Custom document properties (names compare without regard to
    // case, as Word's do).
    QStringList PropertyNames() const;
    bool HasProperty(const QString &name) const;
    QString Property(const QString &name) const;
    // Sets the value of an existing property; false (and nothing changed)
    // when the document has none of that name.
    bool SetProperty(const QString &name, const QString &value);
    // Adds a text property, replacing one of the same name.
    void AddProperty(const QString &name, const QString &value);
    bool DeleteProperty(const QString &name);
    // Deletes every property named `name` followed by a whole number; the
    // count deleted.
    int DeletePropertyFamily(const QString &name);

    // --- Bookmarks, in the order of the document.
    QStringList BookmarkNames() const;
    bool HasBookmark(const QString &name) const;
    bool RenameBookmark(const QString &name, const QString &newName);
    bool DeleteBookmark(const QString &name);

    // --- DOCPROPERTY fields.
    // The property names of the fields of the body, in order.
    QStringList FieldNames() const;
    // The same of the headers and footers.
    QStringList HeaderFieldNames() const;
    // Inserts fields for name1 ... name`count` at the bookmark, reading in
    // ascending order; false when the document has no such bookmark.
    bool InsertFieldList(const QString &bookmark, const QString &name, int count);
    // Deletes every field whose property is `name` followed by a whole
    // number; the count deleted.
    int DeleteFieldFamily(const QString &name);
    // The same for several families in one walk through the body.
    int DeleteFieldFamilies(const QStringList &names);
    // The same in the block that ends at the anchor of `to` and begins after
    // the anchor of `from` (see RenameFieldInBlock): what a report fills per
    // object is deleted without a walk through the whole body.
    int DeleteFieldFamilyInBlock(const QString &from, const QString &to, const QString &name);
    // In the block that ends at the anchor of `to` and begins after the
    // anchor of `from`, gives the first field of property `name` the
    // property `newName`; false when there is none.
    bool RenameFieldInBlock(const QString &from, const QString &to, const QString &name, const QString &newName);
    // The same for several fields in one walk through the block: for each
    // (name, newName) in order, the first field of property `name` that is
    // not renamed yet (a field renamed here is not matched again). A report
    // renames some forty fields per object block, and a walk for each made
    // most of its work. The count renamed.
    int RenameFieldsInBlock(const QString &from, const QString &to,
                            const std::vector<std::pair<QString, QString>> &renames);
    // Every field of the body, the headers and the footers shows its
    // property's value; a field of a missing property keeps its result.
    void UpdateFields();

    // --- Blocks.
    // The body (without its section properties) followed by an empty
    // paragraph that holds the bookmark `endBookmark`.
    TWordBlock CopyBody(const QString &endBookmark) const;
    // Inserts a copy of the block after the anchor of `previous`; its
    // bookmarks get ids of this document. False when there is no such
    // bookmark.
    bool InsertBlockAfter(const QString &previous, const TWordBlock &block);
    // Deletes the body content after the anchor of `from` up to the anchor
    // of `to`, inclusive; false unless both exist with `from` first.
    bool DeleteBlock(const QString &from, const QString &to);

    // --- Reading.
    // The text of the body: paragraphs end with "\n", tabs and breaks as
    // "\t" and "\n".
    QString Text() const;

private:
    struct TParts;
    pugi::xml_node Body() const;
    void LoadCustom();
    void IndexProperties();
    pugi::xml_node FindBookmark(const QString &name) const;
    pugi::xml_node AnchorOf(pugi::xml_node node) const;
    int NextBookmarkId() const;

    std::unique_ptr<TParts> FParts;
};

// The property name a field code names: the word after "DOCPROPERTY",
// without quotes; empty for a code of another kind.
QString DocPropertyOfCode(const QString &code);

// A zip package of the parts in that order (deflated).
QByteArray WordPackage(const std::vector<std::pair<QString, QByteArray>> &parts);
