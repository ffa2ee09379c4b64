/*
 * Opens a Word package, edits its main part, headers, footers and custom properties as XML trees,
 * and packs it again. The constructor unpacks the entries and parses the parts it may edit; Save
 * writes those trees in place of the stored bytes and passes the other entries on as they came.
 * Editing methods find their place by bookmark, climb to the child of the body that holds it, and
 * work on the DOCPROPERTY fields or nodes from there. Property changes reach the visible text when
 * UpdateFields runs, so it belongs before Save. Indexes of properties and bookmarks hold node
 * handles, and code that adds or removes such nodes has to update or invalidate them.
 */
#include "WordDocument.h"

#include <pugixml.hpp>
#include <zip.h>

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace {

constexpr const char *DocumentPart = "word/document.xml";
constexpr const char *CustomPart = "docProps/custom.xml";
constexpr const char *ContentTypesPart = "[Content_Types].xml";
constexpr const char *RootRelsPart = "_rels/.rels";
constexpr const char *CustomRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";
constexpr const char *CustomContentType = "application/vnd.openxmlformats-officedocument.custom-properties+xml";
constexpr const char *CustomFmtId = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

// What one package may hold unpacked: a report is a few megabytes at most.
constexpr zip_uint64_t MaxPartBytes = 64u * 1024 * 1024;
constexpr zip_uint64_t MaxPackageBytes = 256u * 1024 * 1024;

// Line ends are read as they are stored: the lists of a report end their
// lines with a carriage return, which must come back as it was written.
constexpr unsigned XmlParseFlags =
    (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single | pugi::parse_declaration;

// Being noreturn, it lets callers go on after a failed check without a return, but they must
// release their zip handles before the call.
[[noreturn]] void WordFail(const std::string &what) { throw EWordDocument("Word document: " + what); }

QString Str(const pugi::char_t *text) { return QString::fromUtf8(text); }
std::string Utf8(const QString &text) { return text.toUtf8().toStdString(); }

// The parts chosen here are parsed on opening and serialized again on saving. The content of other
// parts, such as styles or pictures, stays raw bytes.
bool IsXmlPart(const QString &name)
{
    return name == QLatin1String(DocumentPart) || name == QLatin1String(CustomPart)
           || name == QLatin1String(ContentTypesPart) || name == QLatin1String(RootRelsPart)
           || (name.startsWith(QLatin1String("word/header")) && name.endsWith(QLatin1String(".xml")))
           || (name.startsWith(QLatin1String("word/footer")) && name.endsWith(QLatin1String(".xml")));
}

// Footers count as headers here: word/footer2.xml is accepted as well as word/header1.xml.
bool IsHeaderPart(const QString &name)
{
    return (name.startsWith(QLatin1String("word/header")) || name.startsWith(QLatin1String("word/footer")))
           && name.endsWith(QLatin1String(".xml"));
}

// --- Fields.

// One DOCPROPERTY (or other) field of a part: a simple field, or the runs
// of a complex one.
struct TField {
    // Set for a simple field alone; the three handles below then stay empty.
    pugi::xml_node Simple;
    // Begin, Separate and End are the runs that hold the marks, not the w:fldChar nodes
    // themselves, so new runs can be inserted beside them and whole runs removed.
    pugi::xml_node Begin;
    pugi::xml_node Separate;
    pugi::xml_node End;
    // Unlike the handles above, these are the w:instrText nodes themselves; their parent is the
    // run.
    std::vector<pugi::xml_node> InstrTexts;
    // The instruction text joined over its pieces, as Word may split one code over several runs.
    QString Code;
};

bool IsFieldChar(const pugi::xml_node &n, const char *type)
{
    return std::strcmp(n.name(), "w:fldChar") == 0 && std::strcmp(n.attribute("w:fldCharType").value(), type) == 0;
}

// Gathers the fields of the nodes it is shown, in document order (an outer
// field after the fields nested in its code); a complex field may span the
// nodes shown one after the other.
class TFieldCollector {
public:
    std::vector<TField> Fields;

    // Walks the subtree depth first and keeps the complex fields still open on a stack. A mark or
    // a piece of code belongs to the innermost open field, so the text of a nested code does not
    // enter the outer one. A field is put into Fields when its end mark is met.
    void Node(pugi::xml_node node)
    {
        const char *name = node.name();
        if (std::strcmp(name, "w:fldSimple") == 0) {
            TField f;
            f.Simple = node;
            f.Code = Str(node.attribute("w:instr").value());
            Fields.push_back(std::move(f));
            // The content of a simple field is not walked, so a field inside its result is not
            // gathered.
            return;
        }
        if (IsFieldChar(node, "begin")) {
            TField f;
            f.Begin = node.parent();
            FOpen.push_back(std::move(f));
        } else if (std::strcmp(name, "w:instrText") == 0) {
            // Instruction text after the separator belongs to the result and is not part of the
            // code.
            if (!FOpen.empty() && !FOpen.back().Separate) {
                FOpen.back().InstrTexts.push_back(node);
                FOpen.back().Code += Str(node.text().get());
            }
        } else if (IsFieldChar(node, "separate")) {
            if (!FOpen.empty())
                FOpen.back().Separate = node.parent();
        } else if (IsFieldChar(node, "end")) {
            // An end mark without an open field is ignored, and a field whose end is not met stays
            // on the stack and is not returned.
            if (!FOpen.empty()) {
                TField f = std::move(FOpen.back());
                FOpen.pop_back();
                f.End = node.parent();
                Fields.push_back(std::move(f));
            }
        }
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            Node(child);
    }

private:
    // Kept between calls of Node, which is what lets a field begin in one paragraph and end in a
    // later one.
    std::vector<TField> FOpen;
};

// Every field of the subtree below root.
std::vector<TField> FieldsOf(pugi::xml_node root)
{
    TFieldCollector collector;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
        collector.Node(child);
    return std::move(collector.Fields);
}

// Every field of the siblings after first up to last (or the end).
std::vector<TField> FieldsAfter(pugi::xml_node first, pugi::xml_node last)
{
    TFieldCollector collector;
    // The first node is left out and the last is walked. A field that begins in the first node and
    // ends later is therefore not returned: its end mark finds no open field.
    for (pugi::xml_node n = first.next_sibling(); n; n = n.next_sibling()) {
        collector.Node(n);
        if (n == last)
            break;
    }
    return std::move(collector.Fields);
}

// The nodes of document order strictly between a and b, when b follows a
// among the siblings; otherwise the runs met in document order.
std::vector<pugi::xml_node> Between(pugi::xml_node a, pugi::xml_node b)
{
    std::vector<pugi::xml_node> nodes;
    // Among siblings, nodes of every kind are taken, bookmarks included, and not just runs.
    if (a.parent() == b.parent()) {
        for (pugi::xml_node n = a.next_sibling(); n && n != b; n = n.next_sibling())
            nodes.push_back(n);
        return nodes;
    }
    // Across paragraphs just the runs between the two are taken. A caller that removes the
    // returned nodes thus leaves the paragraphs and their properties standing.
    bool inside = false;
    std::function<bool(pugi::xml_node)> walk = [&](pugi::xml_node node) {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            // True unwinds the whole recursion at once when the closing node is met, so nothing
            // after it is collected.
            if (child == b)
                return true;
            if (inside && std::strcmp(child.name(), "w:r") == 0) {
                nodes.push_back(child);
                continue;
            }
            if (child == a) {
                inside = true;
                continue;
            }
            if (walk(child))
                return true;
        }
        return false;
    };
    // The walk starts at the root of the document, so its cost grows with the size of the part,
    // not with the distance between the nodes.
    walk(a.root());
    return nodes;
}

// Appends the value as the content of a run: text, "\t" as tabs, line
// ends as breaks.
void FillRun(pugi::xml_node run, const QString &value)
{
    QString piece;
    const auto flush = [&] {
        if (piece.isEmpty())
            return;
        pugi::xml_node t = run.append_child("w:t");
        // Without this attribute Word drops blanks at the start and end of the text.
        t.append_attribute("xml:space") = "preserve";
        t.text().set(Utf8(piece).c_str());
        piece.clear();
    };
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\t')) {
            flush();
            run.append_child("w:tab");
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            flush();
            run.append_child("w:br");
            // A carriage return with a line feed counts as one line end: "a\r\nb" gives text, one
            // break, text.
            if (c == QLatin1Char('\r') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            piece += c;
        }
    }
    // Writes what follows the last tab or line end. An empty value adds nothing, and the run stays
    // without text.
    flush();
}

// A new run after `after` with a copy of the formatting of `model`.
pugi::xml_node NewRunAfter(pugi::xml_node after, pugi::xml_node model)
{
    pugi::xml_node run = after.parent().insert_child_after("w:r", after);
    if (model)
        if (pugi::xml_node props = model.child("w:rPr"))
            run.append_copy(props);
    return run;
}

// Replaces the shown result of a field and leaves its code alone. The new run takes the formatting
// of the first run of the old result; a complex field without such a run uses that of its begin
// mark.
void SetFieldResult(TField &f, const QString &value)
{
    if (f.Simple) {
        pugi::xml_node model = f.Simple.child("w:r");
        pugi::xml_node props = model ? model.child("w:rPr") : pugi::xml_node();
        std::vector<pugi::xml_node> old;
        for (pugi::xml_node n = f.Simple.first_child(); n; n = n.next_sibling())
            old.push_back(n);
        // The formatting is copied into a document of its own, because removing the old content
        // frees the node it comes from.
        pugi::xml_document keep;
        if (props)
            keep.append_copy(props);
        // The children were listed beforehand, since a removed node can no longer lead to its next
        // sibling.
        for (pugi::xml_node n : old)
            f.Simple.remove_child(n);
        pugi::xml_node run = f.Simple.append_child("w:r");
        if (keep.first_child())
            run.append_copy(keep.first_child());
        FillRun(run, value);
        return;
    }
    if (!f.Begin || !f.End)
        return;
    if (!f.Separate) {
        // A field without a result gets one.
        pugi::xml_node last = f.InstrTexts.empty() ? f.Begin : f.InstrTexts.back().parent();
        f.Separate = last.parent().insert_child_after("w:r", last);
        f.Separate.append_child("w:fldChar").append_attribute("w:fldCharType") = "separate";
    }
    // Empty when the separator was just made and the end mark follows it; the formatting then
    // comes from the begin run.
    std::vector<pugi::xml_node> result = Between(f.Separate, f.End);
    pugi::xml_node model;
    for (pugi::xml_node n : result)
        if (std::strcmp(n.name(), "w:r") == 0) {
            model = n;
            break;
        }
    // The copy has to be made before the loop below frees the run it is taken from.
    pugi::xml_document keep;
    if (model)
        keep.append_copy(model);
    for (pugi::xml_node n : result)
        n.parent().remove_child(n);
    // The value becomes a single run right after the separator, even when the old result ran over
    // several paragraphs.
    pugi::xml_node run = NewRunAfter(f.Separate, keep.first_child() ? keep.first_child() : f.Begin);
    FillRun(run, value);
}

// Removes a field with its code and result. The paragraph that held it stays, even if nothing is
// left in it.
void DeleteField(TField &f)
{
    if (f.Simple) {
        f.Simple.parent().remove_child(f.Simple);
        return;
    }
    if (!f.Begin || !f.End)
        return;
    // The nodes are listed before the first removal, and the two end runs are added by hand
    // because Between leaves them out.
    std::vector<pugi::xml_node> nodes = Between(f.Begin, f.End);
    nodes.push_back(f.Begin);
    nodes.push_back(f.End);
    for (pugi::xml_node n : nodes)
        if (n.parent())
            n.parent().remove_child(n);
}

// Gives a field a new instruction and leaves the shown result as it was; UpdateFields brings the
// result in line later.
void SetFieldCode(TField &f, const QString &code)
{
    if (f.Simple) {
        f.Simple.attribute("w:instr").set_value(Utf8(code).c_str());
        return;
    }
    if (f.InstrTexts.empty())
        return;
    // The whole code goes into the first piece, so a code split as " DOCPROPERTY " and "Sum1 "
    // ends up in one node.
    f.InstrTexts.front().text().set(Utf8(code).c_str());
    if (!f.InstrTexts.front().attribute("xml:space"))
        f.InstrTexts.front().append_attribute("xml:space") = "preserve";
    // The rest of a code over several runs goes.
    for (size_t i = 1; i < f.InstrTexts.size(); ++i) {
        pugi::xml_node run = f.InstrTexts[i].parent();
        run.remove_child(f.InstrTexts[i]);
        // A run that held just the code, with or without formatting, is removed; one with other
        // content stays.
        if (!run.first_child() || (std::strcmp(run.first_child().name(), "w:rPr") == 0 && !run.first_child().next_sibling()))
            run.parent().remove_child(run);
    }
    // Drops the handles of the nodes removed above, so that a later use of the field cannot reach
    // them.
    f.InstrTexts.resize(1);
    f.Code = code;
}

// The runs of a DOCPROPERTY field of the property, with an empty result.
void AppendFieldRuns(pugi::xml_node paragraph, pugi::xml_node after, const QString &property)
{
    // Each new run goes after the one before it, which keeps the five in order. With an empty
    // `after` the first run opens the paragraph and the others follow it.
    pugi::xml_node at = after;
    const auto add = [&](const std::function<void(pugi::xml_node)> &fill) {
        pugi::xml_node run = at ? paragraph.insert_child_after("w:r", at) : paragraph.prepend_child("w:r");
        fill(run);
        at = run;
    };
    add([](pugi::xml_node r) { r.append_child("w:fldChar").append_attribute("w:fldCharType") = "begin"; });
    add([&](pugi::xml_node r) {
        pugi::xml_node t = r.append_child("w:instrText");
        t.append_attribute("xml:space") = "preserve";
        t.text().set(Utf8(QStringLiteral(" DOCPROPERTY ") + property + QLatin1Char(' ')).c_str());
    });
    add([](pugi::xml_node r) { r.append_child("w:fldChar").append_attribute("w:fldCharType") = "separate"; });
    // The empty run between the separator and the end mark is the place of the result, which
    // SetFieldResult replaces.
    add([](pugi::xml_node) {});
    add([](pugi::xml_node r) { r.append_child("w:fldChar").append_attribute("w:fldCharType") = "end"; });
}

// --- Zip.

std::vector<std::pair<QString, QByteArray>> ReadZip(const QByteArray &bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The zero says that libzip neither frees nor copies the buffer, so `bytes` has to outlive the
    // archive. It does, as the archive is closed before this function ends.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source)
        WordFail(zip_error_strerror(&error));
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        // An archive that opened owns its source; after a failed opening the source still belongs
        // to the caller.
        zip_source_free(source);
        // The message is copied first, because zip_error_fini may free the text it points to.
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        WordFail("not a zip package (" + reason + ")");
    }
    std::vector<std::pair<QString, QByteArray>> entries;
    zip_uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // libzip marks which fields of the entry it filled in; size and name are used below, so
        // both marks are required.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
            || !(st.valid & ZIP_STAT_NAME)) {
            zip_close(archive);
            WordFail("an unreadable entry");
        }
        total += st.size;
        // The stated sizes are tested before memory is taken for the data. Five parts of 60 MiB
        // each pass the limit for one part, but the fifth brings the total to 300 MiB and is
        // refused.
        if (st.size > MaxPartBytes || total > MaxPackageBytes) {
            zip_close(archive);
            WordFail("a part too large");
        }
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        const zip_int64_t read = file ? zip_fread(file, data.data(), st.size) : -1;
        if (file)
            zip_fclose(file);
        // A short read counts as damage, as does a file that did not open, which gives -1. An
        // empty entry reads 0 bytes and passes.
        if (read != zip_int64_t(st.size)) {
            // The name belongs to the archive, which closing frees.
            const std::string name = st.name;
            zip_close(archive);
            WordFail("an entry cannot be read: " + name);
        }
        entries.emplace_back(QString::fromUtf8(st.name), std::move(data));
    }
    zip_close(archive);
    return entries;
}

// Packs the entries in memory in the order given. The data of an entry is not copied when it is
// added but read when the archive is closed, so `entries` must stay unchanged until then.
QByteArray WriteZip(const std::vector<std::pair<QString, QByteArray>> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        WordFail(zip_error_strerror(&error));
    // Closing the archive gives up its hold on the source. This extra reference keeps the finished
    // bytes readable afterwards and is released by zip_source_free.
    zip_source_keep(buffer);
    zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        WordFail(zip_error_strerror(&error));
    }
    for (const auto &[name, data] : entries) {
        zip_source_t *source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        // With the overwrite flag, a name that occurs twice leaves one entry, holding the later
        // data.
        const zip_int64_t index =
            source ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            // The archive takes over the source when the entry is added; after a failure it still
            // has to be freed here.
            if (source)
                zip_source_free(source);
            // The message belongs to the archive, so it is copied before the archive is discarded.
            const std::string reason = zip_strerror(archive);
            zip_discard(archive);
            zip_source_free(buffer);
            WordFail(reason);
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    // The compressing and writing happen here. A failed close leaves the archive open, which is
    // why it is discarded by hand.
    if (zip_close(archive) != 0) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(buffer);
        WordFail(reason);
    }
    QByteArray bytes;
    if (zip_source_open(buffer) == 0) {
        // The size is found by moving to the end and asking for the position; the source then goes
        // back to the start for reading.
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(qsizetype(size));
            if (zip_source_read(buffer, bytes.data(), zip_uint64_t(size)) != size)
                bytes.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    // A source that did not open, an empty result and a short read all arrive here as empty bytes.
    if (bytes.isEmpty())
        WordFail("the package cannot be written");
    return bytes;
}

// The writer's pieces go straight into the part's bytes: a report's main
// part runs to tens of megabytes, and a string stream would hold it twice
// more before the copy that is kept.
class TByteArrayWriter : public pugi::xml_writer {
public:
    QByteArray Bytes;
    void write(const void *data, size_t size) override { Bytes.append(static_cast<const char *>(data), qsizetype(size)); }
};

QByteArray XmlBytes(const pugi::xml_document &doc)
{
    TByteArrayWriter out;
    // The raw format adds no indents or line ends, which would otherwise come back as extra white
    // space in the text.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(out.Bytes);
}

// The top-level child of the body that holds the node.
pugi::xml_node TopLevel(pugi::xml_node body, pugi::xml_node node)
{
    // The climb ends with an empty node when the given one is empty or lies outside the body, and
    // callers test for that.
    while (node && node.parent() != body)
        node = node.parent();
    return node;
}

// Gathers the visible text in document order. Field codes and deleted text are left out, while
// field results are ordinary runs and come along.
void CollectText(pugi::xml_node node, QString &text)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        const char *name = child.name();
        if (std::strcmp(name, "w:t") == 0)
            text += Str(child.text().get());
        else if (std::strcmp(name, "w:tab") == 0)
            text += QLatin1Char('\t');
        else if (std::strcmp(name, "w:br") == 0 || std::strcmp(name, "w:cr") == 0)
            text += QLatin1Char('\n');
        else if (std::strcmp(name, "w:instrText") == 0 || std::strcmp(name, "w:delText") == 0)
            continue;
        else
            CollectText(child, text);
        // Added after the content of a paragraph, so two paragraphs "A" and "B" give "A\nB\n".
        if (std::strcmp(name, "w:p") == 0)
            text += QLatin1Char('\n');
    }
}

// A whole number after the family's name.
bool IsFamilyMember(const QString &name, const QString &family)
{
    // The name must be longer than the family: for "Sum", the name "Sum12" is a member, while
    // "Sum" itself and "Sum1a" are not. Letter case does not matter.
    if (name.size() <= family.size() || !name.startsWith(family, Qt::CaseInsensitive))
        return false;
    for (int i = family.size(); i < name.size(); ++i)
        if (!name.at(i).isDigit())
            return false;
    return true;
}

} // namespace

// Takes the property name out of a field code: DOCPROPERTY "Total sum" \* MERGEFORMAT gives Total
// sum. The code of another kind of field, such as PAGE, gives an empty string, which callers take
// as "not a property field".
QString DocPropertyOfCode(const QString &code)
{
    QString rest = code.trimmed();
    static const QString keyword = QStringLiteral("DOCPROPERTY");
    if (!rest.startsWith(keyword, Qt::CaseInsensitive))
        return QString();
    rest = rest.mid(keyword.size()).trimmed();
    if (rest.startsWith(QLatin1Char('"'))) {
        const int close = rest.indexOf(QLatin1Char('"'), 1);
        // Without a closing quote the rest of the code is taken as the name.
        return close > 0 ? rest.mid(1, close - 1) : rest.mid(1);
    }
    // An unquoted name ends at the first blank, which cuts off the switches that may follow.
    const int blank = rest.indexOf(QLatin1Char(' '));
    return blank < 0 ? rest : rest.left(blank);
}

// ---------------------------------------------------------------------------

TWordBlock::TWordBlock() : FNodes(std::make_unique<pugi::xml_document>()) {}
// Defaulted here, where pugixml.hpp is included, because destroying the owned document needs its
// complete type.
TWordBlock::~TWordBlock() = default;
TWordBlock::TWordBlock(TWordBlock &&) noexcept = default;
TWordBlock &TWordBlock::operator=(TWordBlock &&) noexcept = default;
// The copied nodes hang below one wrapper element, so it is the children of that element that
// count. A block that was moved from has no document and is empty too.
bool TWordBlock::IsEmpty() const { return !FNodes || !FNodes->first_child().first_child(); }

struct TWordDocument::TParts {
    // The package as it was read, in its order. The bytes of parsed parts stay here unchanged
    // after an edit; the current state of those parts is in Xml.
    std::vector<std::pair<QString, QByteArray>> Entries;
    // Owns the trees. Document and Custom point into them and stay valid when the map grows, as
    // each tree has its own allocation.
    std::map<QString, std::unique_ptr<pugi::xml_document>> Xml;
    pugi::xml_document *Document = nullptr;
    // Null while the package has no custom properties part; AddProperty makes one when needed.
    pugi::xml_document *Custom = nullptr;
    // Properties by their lower-cased name.
    // By lower-case name; ordered, so that the members of a family (the
    // name and a number) stand together.
    QMap<QString, pugi::xml_node> Props;
    // Property ids start at 2 in this format, as 0 and 1 are reserved.
    int NextPid = 2;
    // Bookmark starts by their lower-cased name (the first of a name), and
    // the next free bookmark id; made again after the bookmarks change.
    QHash<QString, QList<pugi::xml_node>> Marks;
    int NextMarkId = 0;
    // While false, Marks may hold handles of removed nodes, so it must be read after IndexMarks
    // has run again.
    bool MarksValid = false;
    void IndexMarks(const pugi::xml_document &doc)
    {
        Marks.clear();
        NextMarkId = 0;
        for (const pugi::xpath_node &n : doc.select_nodes("//w:bookmarkStart | //w:bookmarkEnd")) {
            const pugi::xml_node node = n.node();
            // Start and end marks both count: ids 0, 0, 4 and 4 give 5 as the next free one.
            NextMarkId = std::max(NextMarkId, node.attribute("w:id").as_int() + 1);
            if (std::strcmp(node.name(), "w:bookmarkStart") == 0)
                Marks[QString::fromUtf8(node.attribute("w:name").value()).toLower()].append(node);
        }
        MarksValid = true;
    }
};

TWordDocument::TWordDocument(const QByteArray &docx) : FParts(std::make_unique<TParts>())
{
    FParts->Entries = ReadZip(docx);
    for (const auto &[name, data] : FParts->Entries) {
        if (!IsXmlPart(name))
            continue;
        auto doc = std::make_unique<pugi::xml_document>();
        // load_buffer parses a copy of its own, so the bytes in Entries remain untouched.
        const pugi::xml_parse_result parsed = doc->load_buffer(data.constData(), size_t(data.size()), XmlParseFlags);
        if (!parsed)
            WordFail("a damaged part " + Utf8(name) + ": " + parsed.description());
        FParts->Xml[name] = std::move(doc);
    }
    const auto main = FParts->Xml.find(QString::fromLatin1(DocumentPart));
    // Later code goes to the body without a test, so a package without one is refused here.
    if (main == FParts->Xml.end() || !main->second->child("w:document").child("w:body"))
        WordFail("no main document");
    FParts->Document = main->second.get();
    // Comes last because it looks up the custom part among the trees parsed above.
    LoadCustom();
}

TWordDocument::~TWordDocument() = default;
TWordDocument::TWordDocument(TWordDocument &&) noexcept = default;
TWordDocument &TWordDocument::operator=(TWordDocument &&) noexcept = default;

// Opens the package in full, which costs as much as real use. Just EWordDocument means "no"; other
// exceptions, such as a lack of memory, pass through.
bool TWordDocument::IsDocx(const QByteArray &bytes)
{
    try {
        TWordDocument doc(bytes);
        return true;
    } catch (const EWordDocument &) {
        return false;
    }
}

void TWordDocument::LoadCustom()
{
    const auto custom = FParts->Xml.find(QString::fromLatin1(CustomPart));
    FParts->Custom = custom == FParts->Xml.end() ? nullptr : custom->second.get();
    IndexProperties();
}

void TWordDocument::IndexProperties()
{
    FParts->Props.clear();
    FParts->NextPid = 2;
    if (!FParts->Custom)
        return;
    for (pugi::xml_node p : FParts->Custom->child("Properties").children("property")) {
        // Names that differ in letter case alone share one key, and the last of them is the one
        // indexed.
        FParts->Props.insert(Str(p.attribute("name").value()).toLower(), p);
        FParts->NextPid = std::max(FParts->NextPid, p.attribute("pid").as_int() + 1);
    }
}

// Leaves Entries and the trees as they are, so a document can be edited further and saved again.
// The stored order of the entries is kept.
QByteArray TWordDocument::Save() const
{
    std::vector<std::pair<QString, QByteArray>> out;
    std::set<QString> written;
    for (const auto &[name, data] : FParts->Entries) {
        const auto xml = FParts->Xml.find(name);
        out.emplace_back(name, xml == FParts->Xml.end() ? data : XmlBytes(*xml->second));
        written.insert(name);
    }
    // Parts made since opening have no stored entry and go to the end.
    for (const auto &[name, doc] : FParts->Xml)
        if (!written.count(name))
            out.emplace_back(name, XmlBytes(*doc));
    return WriteZip(out);
}

pugi::xml_node TWordDocument::Body() const { return FParts->Document->child("w:document").child("w:body"); }

// --- Properties

QStringList TWordDocument::PropertyNames() const
{
    // Read from the tree and not from the index, which holds lower-cased names in sorted order.
    QStringList names;
    if (FParts->Custom)
        for (pugi::xml_node p : FParts->Custom->child("Properties").children("property"))
            names << Str(p.attribute("name").value());
    return names;
}

bool TWordDocument::HasProperty(const QString &name) const { return FParts->Props.contains(name.toLower()); }

QString TWordDocument::Property(const QString &name) const
{
    const auto it = FParts->Props.constFind(name.toLower());
    if (it == FParts->Props.constEnd())
        return QString();
    // The value is the text of the first child element, whatever its type, so a stored number
    // comes back as its digits. A missing property and an empty value both give an empty string;
    // HasProperty tells them apart.
    return Str(it->first_child().text().get());
}

bool TWordDocument::SetProperty(const QString &name, const QString &value)
{
    const auto it = FParts->Props.find(name.toLower());
    if (it == FParts->Props.end())
        return false;
    pugi::xml_node p = *it;
    // The typed value is replaced by a text one, so a property that was a number or a date becomes
    // a string. The property node itself stays, which keeps its pid and its handle in the index.
    while (p.first_child())
        p.remove_child(p.first_child());
    p.append_child("vt:lpwstr").text().set(Utf8(value).c_str());
    return true;
}

// Sets the property if it exists and appends it otherwise, making the whole custom part first when
// the package has none.
void TWordDocument::AddProperty(const QString &name, const QString &value)
{
    if (SetProperty(name, value))
        return;
    if (!FParts->Custom) {
        auto doc = std::make_unique<pugi::xml_document>();
        pugi::xml_node decl = doc->append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        decl.append_attribute("standalone") = "yes";
        pugi::xml_node root = doc->append_child("Properties");
        root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties";
        root.append_attribute("xmlns:vt") = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
        // The pointer is taken before ownership moves into the map; the tree keeps its address.
        FParts->Custom = doc.get();
        FParts->Xml[QString::fromLatin1(CustomPart)] = std::move(doc);
        // The package names the new part.
        if (const auto types = FParts->Xml.find(QString::fromLatin1(ContentTypesPart)); types != FParts->Xml.end()) {
            // A part without an extension default of the right type needs its own content type,
            // and the relationship below is how a reader finds the part.
            pugi::xml_node o = types->second->child("Types").append_child("Override");
            o.append_attribute("PartName") = "/docProps/custom.xml";
            o.append_attribute("ContentType") = CustomContentType;
        }
        if (const auto rels = FParts->Xml.find(QString::fromLatin1(RootRelsPart)); rels != FParts->Xml.end()) {
            pugi::xml_node r = rels->second->child("Relationships").append_child("Relationship");
            r.append_attribute("Id") = "rIdBorvinaCustom";
            r.append_attribute("Type") = CustomRelType;
            r.append_attribute("Target") = "docProps/custom.xml";
        }
    }
    pugi::xml_node p = FParts->Custom->child("Properties").append_child("property");
    p.append_attribute("fmtid") = CustomFmtId;
    p.append_attribute("pid") = FParts->NextPid++;
    p.append_attribute("name") = Utf8(name).c_str();
    p.append_child("vt:lpwstr").text().set(Utf8(value).c_str());
    // Keeps the index in step, so the new property can be found at once.
    FParts->Props.insert(name.toLower(), p);
}

bool TWordDocument::DeleteProperty(const QString &name)
{
    const auto it = FParts->Props.find(name.toLower());
    if (it == FParts->Props.end())
        return false;
    // The node is removed through the iterator first, as erasing the entry ends the iterator's
    // use.
    it->parent().remove_child(*it);
    FParts->Props.erase(it);
    return true;
}

int TWordDocument::DeletePropertyFamily(const QString &name)
{
    if (!FParts->Custom)
        return 0;
    // A report deletes one family per object: its members are found in the
    // ordered index, not by a walk through every property.
    const QString prefix = name.toLower();
    std::vector<QString> gone;
    // Keys with a common beginning stand together. For "sum" the walk meets "sum", "sum1", "sum10"
    // and "summary", and keeps "sum1" and "sum10".
    for (auto it = FParts->Props.lowerBound(prefix); it != FParts->Props.end() && it.key().startsWith(prefix); ++it)
        if (IsFamilyMember(it.key(), prefix))
            gone.push_back(it.key());
    // The keys were gathered first, because taking entries out during the walk would upset its
    // iterator.
    for (const QString &key : gone) {
        pugi::xml_node p = FParts->Props.take(key);
        p.parent().remove_child(p);
    }
    return int(gone.size());
}

// --- Bookmarks

QStringList TWordDocument::BookmarkNames() const
{
    // Covers the main part alone, and a name carried by two bookmarks appears twice.
    QStringList names;
    for (const pugi::xpath_node &n : FParts->Document->select_nodes("//w:bookmarkStart"))
        names << Str(n.node().attribute("w:name").value());
    return names;
}

// Ignores letter case and gives the first bookmark of the name, or an empty node. It remakes an
// outdated index first, so even this const method may change the shared parts.
pugi::xml_node TWordDocument::FindBookmark(const QString &name) const
{
    if (!FParts->MarksValid)
        FParts->IndexMarks(*FParts->Document);
    const auto it = FParts->Marks.constFind(name.toLower());
    return it == FParts->Marks.constEnd() || it->isEmpty() ? pugi::xml_node() : it->first();
}

bool TWordDocument::HasBookmark(const QString &name) const { return bool(FindBookmark(name)); }

bool TWordDocument::RenameBookmark(const QString &name, const QString &newName)
{
    pugi::xml_node start = FindBookmark(name);
    if (!start)
        return false;
    // The end mark is tied to the start by id and carries no name, so it needs no change.
    start.attribute("w:name").set_value(Utf8(newName).c_str());
    // The index follows the rename; a name that other marks share is
    // indexed anew, to keep their order.
    if (FParts->MarksValid) {
        auto old = FParts->Marks.find(name.toLower());
        if (old != FParts->Marks.end()) {
            // The old entry goes before the new one is looked up. A rename from "sum" to "SUM" has
            // the same key both times, and the mark is removed and then added again.
            old->removeOne(start);
            if (old->isEmpty())
                FParts->Marks.erase(old);
        }
        QList<pugi::xml_node> &marks = FParts->Marks[newName.toLower()];
        if (marks.isEmpty())
            marks.append(start);
        else
            FParts->MarksValid = false;
    }
    return true;
}

// Removes the two marks of a bookmark and keeps the content between them.
bool TWordDocument::DeleteBookmark(const QString &name)
{
    pugi::xml_node start = FindBookmark(name);
    if (!start)
        return false;
    // The end mark has no name and is found by the id it shares with the start.
    const std::string id = start.attribute("w:id").value();
    for (const pugi::xpath_node &n : FParts->Document->select_nodes("//w:bookmarkEnd"))
        if (id == n.node().attribute("w:id").value()) {
            n.node().parent().remove_child(n.node());
            break;
        }
    start.parent().remove_child(start);
    // The index still holds the handle of the removed start mark.
    FParts->MarksValid = false;
    return true;
}

int TWordDocument::NextBookmarkId() const
{
    if (!FParts->MarksValid)
        FParts->IndexMarks(*FParts->Document);
    // Reading the id does not reserve it; a caller that uses it has to move NextMarkId on, as
    // InsertBlockAfter does.
    return FParts->NextMarkId;
}

// For a bookmark in a table cell this is the whole table; for an empty node it is an empty node.
pugi::xml_node TWordDocument::AnchorOf(pugi::xml_node node) const { return TopLevel(Body(), node); }

// --- Fields

QStringList TWordDocument::FieldNames() const
{
    QStringList names;
    for (const TField &f : FieldsOf(Body()))
        if (const QString name = DocPropertyOfCode(f.Code); !name.isEmpty())
            names << name;
    return names;
}

QStringList TWordDocument::HeaderFieldNames() const
{
    QStringList names;
    // The parts come in the order of their names as text, so word/header10.xml stands before
    // word/header2.xml.
    for (const auto &[part, doc] : FParts->Xml)
        if (IsHeaderPart(part))
            for (const TField &f : FieldsOf(*doc))
                if (const QString name = DocPropertyOfCode(f.Code); !name.isEmpty())
                    names << name;
    return names;
}

bool TWordDocument::InsertFieldList(const QString &bookmark, const QString &name, int count)
{
    pugi::xml_node start = FindBookmark(bookmark);
    if (!start)
        return false;
    // This is the paragraph for a mark inside one; for a mark between paragraphs it is the
    // container, such as the body or a cell.
    pugi::xml_node paragraph = start.parent();
    pugi::xml_node after = start;
    if (std::strcmp(paragraph.name(), "w:p") != 0) {
        // A bookmark between paragraphs gets a paragraph of its own.
        paragraph = paragraph.insert_child_after("w:p", start);
        after = pugi::xml_node();
    }
    // Each field is inserted at the same place and pushes the earlier ones to the right, so the
    // count runs down: for 3, inserting 3, 2, 1 leaves 1, 2, 3 in the text.
    for (int i = count; i >= 1; --i)
        AppendFieldRuns(paragraph, after, name + QString::number(i));
    return true;
}

namespace {

// Deletes, from the last, the fields of `fields` whose property is a member
// of one of the families; the count deleted.
int DeleteFieldsOfFamilies(std::vector<TField> fields, const QStringList &families)
{
    int deleted = 0;
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        const QString name = DocPropertyOfCode(it->Code);
        for (const QString &family : families)
            if (IsFamilyMember(name, family)) {
                DeleteField(*it);
                ++deleted;
                // A name can belong to two of the families, as "Sum12" does to "Sum" and "Sum1";
                // the field is still deleted and counted once.
                break;
            }
    }
    return deleted;
}

} // namespace

int TWordDocument::DeleteFieldFamily(const QString &name) { return DeleteFieldFamilies(QStringList{name}); }

int TWordDocument::DeleteFieldFamilies(const QStringList &names)
{
    // The fields are gathered in one walk for all the families, so passing them together is
    // cheaper than a call for each. Headers and footers are not touched.
    return DeleteFieldsOfFamilies(FieldsOf(Body()), names);
}

int TWordDocument::DeleteFieldFamilyInBlock(const QString &from, const QString &to, const QString &name)
{
    // A block is the run of body children after the one holding the `from` bookmark, up to and
    // including the one holding `to`. A missing bookmark gives an empty anchor and a count of 0.
    const pugi::xml_node first = AnchorOf(FindBookmark(from));
    const pugi::xml_node last = AnchorOf(FindBookmark(to));
    if (!first || !last)
        return 0;
    return DeleteFieldsOfFamilies(FieldsAfter(first, last), QStringList{name});
}

bool TWordDocument::RenameFieldInBlock(const QString &from, const QString &to, const QString &name,
                                      const QString &newName)
{
    // True means that a field of that name was found in the block; just the first one is renamed.
    return RenameFieldsInBlock(from, to, {{name, newName}}) == 1;
}

int TWordDocument::RenameFieldsInBlock(const QString &from, const QString &to,
                                       const std::vector<std::pair<QString, QString>> &renames)
{
    const pugi::xml_node first = AnchorOf(FindBookmark(from));
    const pugi::xml_node last = AnchorOf(FindBookmark(to));
    if (!first || !last || renames.empty())
        return 0;
    // The new names of each property, in the order asked.
    QHash<QString, std::vector<QString>> pending;
    // Filled from the back so that the first request stands last and can be popped. For A to A1
    // and A to A2 the list is A2, A1, and the first field A becomes A1, the second A2.
    for (auto it = renames.rbegin(); it != renames.rend(); ++it)
        pending[it->first.toLower()].push_back(it->second);
    int renamed = 0;
    for (TField &f : FieldsAfter(first, last)) {
        const auto it = pending.find(DocPropertyOfCode(f.Code).toLower());
        if (it == pending.end())
            continue;
        // The whole code is replaced, so switches after the old name go too. A field is visited
        // once, so a new name that is itself to be renamed is not picked up again.
        SetFieldCode(f, QStringLiteral(" DOCPROPERTY ") + it->back() + QLatin1Char(' '));
        ++renamed;
        it->pop_back();
        if (it->empty()) {
            pending.erase(it);
            // Once the requests are used up, the remaining fields need no look.
            if (pending.isEmpty())
                break;
        }
    }
    return renamed;
}

// Copies the current property values into the results of the fields in the main part, headers and
// footers. Changing a property does not do this by itself.
void TWordDocument::UpdateFields()
{
    for (const auto &[part, doc] : FParts->Xml) {
        if (doc.get() != FParts->Document && !IsHeaderPart(part))
            continue;
        for (TField &f : FieldsOf(*doc)) {
            const QString name = DocPropertyOfCode(f.Code);
            // A field whose property does not exist keeps the result it has.
            if (!name.isEmpty() && HasProperty(name))
                SetFieldResult(f, Property(name));
        }
    }
}

// --- Blocks

TWordBlock TWordDocument::CopyBody(const QString &endBookmark) const
{
    TWordBlock block;
    pugi::xml_node root = block.FNodes->append_child("block");
    for (pugi::xml_node n = Body().first_child(); n; n = n.next_sibling())
        if (std::strcmp(n.name(), "w:sectPr") != 0)
            root.append_copy(n);
    // An empty bookmark in a paragraph of its own closes the copy. After insertion its name can be
    // passed on as the place for the next block, or as the end of this one.
    pugi::xml_node anchor = root.append_child("w:p");
    pugi::xml_node start = anchor.append_child("w:bookmarkStart");
    start.append_attribute("w:id") = 0;
    start.append_attribute("w:name") = Utf8(endBookmark).c_str();
    anchor.append_child("w:bookmarkEnd").append_attribute("w:id") = 0;
    return block;
}

bool TWordDocument::InsertBlockAfter(const QString &previous, const TWordBlock &block)
{
    pugi::xml_node at = AnchorOf(FindBookmark(previous));
    if (!at || block.IsEmpty())
        return false;
    // Fresh ids for the bookmarks the block brings; the index takes them
    // (a name that marks of the document share is indexed anew).
    int next = NextBookmarkId();
    // Maps an old id to its new one, so a start and its end stay paired: with 10 as the next free
    // id, the marks 3, 3, 7, 7 become 10, 10, 11, 11.
    std::map<std::string, int> ids;
    const pugi::xml_node source = block.FNodes->first_child();
    for (pugi::xml_node n = source.first_child(); n; n = n.next_sibling()) {
        // The place moves on to the node just inserted; with a fixed place the block would come
        // out in reverse order.
        at = Body().insert_copy_after(n, at);
        // The self steps cover a mark that is itself a direct child of the block and not inside a
        // paragraph.
        for (const pugi::xpath_node &b : at.select_nodes(".//w:bookmarkStart | .//w:bookmarkEnd | self::w:bookmarkStart | self::w:bookmarkEnd")) {
            const pugi::xml_node mark = b.node();
            pugi::xml_attribute id = mark.attribute("w:id");
            auto [it, added] = ids.emplace(id.value(), next);
            if (added)
                ++next;
            id.set_value(it->second);
            if (FParts->MarksValid && std::strcmp(mark.name(), "w:bookmarkStart") == 0) {
                QList<pugi::xml_node> &marks = FParts->Marks[Str(mark.attribute("w:name").value()).toLower()];
                if (marks.isEmpty())
                    marks.append(mark);
                else
                    FParts->MarksValid = false;
            }
        }
    }
    // Stores the ids used up, so that the next insertion does not hand them out again while the
    // index is valid.
    FParts->NextMarkId = next;
    return true;
}

// Deletes the body children after the one holding `from` through the one holding `to`, so the
// `from` bookmark survives and `to` goes with its paragraph or table.
bool TWordDocument::DeleteBlock(const QString &from, const QString &to)
{
    const pugi::xml_node first = AnchorOf(FindBookmark(from));
    const pugi::xml_node last = AnchorOf(FindBookmark(to));
    if (!first || !last || first == last)
        return false;
    std::vector<pugi::xml_node> gone;
    bool reached = false;
    for (pugi::xml_node n = first.next_sibling(); n; n = n.next_sibling()) {
        gone.push_back(n);
        if (n == last) {
            reached = true;
            break;
        }
    }
    // Nothing has been removed yet, so a `to` that stands before `from` leaves the document as it
    // was.
    if (!reached)
        return false;
    for (pugi::xml_node n : gone)
        Body().remove_child(n);
    // The deleted nodes may have held bookmarks whose handles are still in the index.
    FParts->MarksValid = false;
    return true;
}

QString TWordDocument::Text() const
{
    QString text;
    // Takes the body alone; the text of headers and footers is not included.
    CollectText(Body(), text);
    return text;
}

QByteArray WordPackage(const std::vector<std::pair<QString, QByteArray>> &parts) { return WriteZip(parts); }
