// KML placemarks through expat, the XML parser of the system.
#include "lights/KmlPlacemarks.h"

#include "imaging/RegularFiles.h"
#include "lights/PlaceDegrees.h"

#include <expat.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* SkipSpace(const char* p, const char* end)
{
    while (p < end && IsXmlSpace(*p)) ++p;
    return p;
}

// A finite decimal number at p; p moves past it.
bool ReadNumber(const char*& p, const char* end, double& value)
{
    // std::from_chars takes a leading minus but no plus, so one plus is stepped over first.
    const char* start = p < end && *p == '+' ? p + 1 : p;
    double parsed = 0.0;
    // The decimal mark is a point whatever the locale. A number too large for a double comes back
    // as an error, while "inf" and "nan", which from_chars accepts, fall to the isfinite test. p
    // and value are written only on success.
    const auto result = std::from_chars(start, end, parsed, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(parsed)) return false;
    p = result.ptr;
    value = parsed;
    return true;
}

// The first "lon,lat[,alt]" tuple of a coordinates value.
bool ReadFirstTuple(const std::string& text, double& longitude, double& latitude)
{
    // For " 13.4 , 52.5,0 14,53" this gives longitude 13.4 and latitude 52.5; the altitude and the
    // later tuples are not looked at. A false return can leave longitude already written.
    const char* p = text.data();
    const char* end = p + text.size();
    p = SkipSpace(p, end);
    if (!ReadNumber(p, end, longitude)) return false;
    p = SkipSpace(p, end);
    if (p == end || *p != ',') return false;
    p = SkipSpace(p + 1, end);
    return ReadNumber(p, end, latitude);
}

// The name after the namespace separator that the parser puts before it.
constexpr char kNamespaceSeparator = '\n';
std::string LocalName(const XML_Char* name)
{
    // A line break cannot occur in an element name, so the last one marks where the local name
    // begins. An element without a namespace has no separator and is returned as it is.
    std::string full(name);
    const size_t at = full.rfind(kNamespaceSeparator);
    return at == std::string::npos ? full : full.substr(at + 1);
}

struct ParserFree
{
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// Turns the parser's callbacks into placemarks. m_stack gives each element its depth, and the
// depths kept for Placemark, Point and LookAt decide which values count. The parser holds a
// pointer to the reader and m_capture points into it, so a reader must stay where it was built
// while it is fed.
class KmlReader
{
public:
    KmlReader() : m_parser(XML_ParserCreateNS(nullptr, kNamespaceSeparator))
    {
        if (!m_parser) return;
        XML_SetUserData(m_parser.get(), this);
        XML_SetElementHandler(m_parser.get(), &KmlReader::Start, &KmlReader::End);
        XML_SetCharacterDataHandler(m_parser.get(), &KmlReader::Text);
    }

    // One more piece of the document; `last` for the final one.
    bool Feed(const char* bytes, size_t size, bool last, std::string& error)
    {
        if (!m_parser) {
            error = "out of memory";
            return false;
        }
        // The body runs once even for a size of 0: an empty last piece must still reach the
        // parser, or a document that breaks off would not be noticed. XML_Parse takes an int, so
        // 3221225472 bytes go in as 2147483647 and then 1073741825, and only the second piece may
        // be final.
        do {
            const int piece = size > size_t(INT_MAX) ? INT_MAX : int(size);
            const bool final = last && size_t(piece) == size;
            if (XML_Parse(m_parser.get(), bytes, piece, final) != XML_STATUS_OK) {
                error = std::string(XML_ErrorString(XML_GetErrorCode(m_parser.get()))) + " at line " +
                        std::to_string(XML_GetCurrentLineNumber(m_parser.get()));
                return false;
            }
            bytes += piece;
            size -= size_t(piece);
        } while (size > 0);
        return true;
    }

    std::vector<Placemark> found;

private:
    static void Start(void* self, const XML_Char* name, const XML_Char**)
    {
        static_cast<KmlReader*>(self)->Open(LocalName(name));
    }
    static void End(void* self, const XML_Char*) { static_cast<KmlReader*>(self)->Close(); }
    static void Text(void* self, const XML_Char* text, int length)
    {
        // The parser may hand over one value in several calls, for instance around an entity or at
        // the end of a piece, so text is appended.
        auto* reader = static_cast<KmlReader*>(self);
        if (reader->m_capture) reader->m_capture->append(text, size_t(length));
    }

    void Capture(std::string& target, int depth)
    {
        // Of two names directly inside one placemark the second counts, because each capture
        // starts from an empty string.
        target.clear();
        m_capture = &target;
        m_captureDepth = depth;
    }

    void Open(const std::string& local)
    {
        // The root element has depth 0. Close computes the same number before it pops, which lets
        // the two be compared.
        const int depth = int(m_stack.size());
        m_stack.push_back(local);
        if (m_placemarkDepth < 0) {
            if (local == "Placemark") BeginPlacemark(depth);
            return;
        }
        if (m_capture) return; // markup inside a value counts as its text only
        if (local == "name" && depth == m_placemarkDepth + 1) {
            m_hasName = true;
            Capture(m_name, depth);
        } else if (local == "Point" && m_pointDepth < 0 && !m_pointDone) {
            // The first Point counts at whatever depth it lies in the placemark, but only
            // coordinates directly inside it are taken, so those of a LineString never pass for a
            // position.
            m_pointDepth = depth;
        } else if (local == "coordinates" && m_pointDepth >= 0 && depth == m_pointDepth + 1) {
            Capture(m_coordinates, depth);
        } else if (local == "LookAt" && m_lookAtDepth < 0 && !m_lookAtDone) {
            m_lookAtDepth = depth;
        } else if (m_lookAtDepth >= 0 && depth == m_lookAtDepth + 1) {
            if (local == "longitude") Capture(m_lookAtLongitude, depth);
            else if (local == "latitude") Capture(m_lookAtLatitude, depth);
        }
    }

    void Close()
    {
        const int depth = int(m_stack.size()) - 1;
        // Closing markup nested in a value leaves the capture running; only the element that began
        // it ends it.
        if (m_capture && depth == m_captureDepth) m_capture = nullptr;
        if (depth == m_pointDepth) {
            m_pointDepth = -1;
            m_pointDone = true;
        }
        if (depth == m_lookAtDepth) {
            m_lookAtDepth = -1;
            m_lookAtDone = true;
        }
        if (depth == m_placemarkDepth) EndPlacemark();
        m_stack.pop_back();
    }

    void BeginPlacemark(int depth)
    {
        m_placemarkDepth = depth;
        m_hasName = m_pointDone = m_lookAtDone = false;
        m_pointDepth = m_lookAtDepth = -1;
        m_name.clear();
        m_coordinates.clear();
        m_lookAtLongitude.clear();
        m_lookAtLatitude.clear();
    }

    void EndPlacemark()
    {
        m_placemarkDepth = -1;
        // The name is kept before the position is tested, so a placemark that is left out still
        // passes its name on. An empty name element counts as a name.
        if (m_hasName) m_lastName = KmlTextValue(m_name);
        double longitude = 0.0, latitude = 0.0;
        // The LookAt is tried when the Point is absent or its tuple unreadable, and it needs both
        // of its values.
        const bool placed = ReadFirstTuple(m_coordinates, longitude, latitude) ||
                            (KmlNumberValue(m_lookAtLongitude, longitude) &&
                             KmlNumberValue(m_lookAtLatitude, latitude));
        if (!placed) return;
        found.push_back(Placemark{m_lastName, LimitLatitude(latitude), WrapLongitude(longitude)});
    }

    std::unique_ptr<XML_ParserStruct, ParserFree> m_parser;
    std::vector<std::string> m_stack; // local names of the open elements
    std::string* m_capture = nullptr; // the value whose text is being collected
    int m_captureDepth = -1;

    int m_placemarkDepth = -1; // depth of the open Placemark, -1 outside one
    int m_pointDepth = -1, m_lookAtDepth = -1;
    bool m_hasName = false, m_pointDone = false, m_lookAtDone = false;
    std::string m_name, m_coordinates, m_lookAtLongitude, m_lookAtLatitude;
    std::string m_lastName; // carried on to a placemark without a name
};

} // namespace

bool KmlNumberValue(const std::string& text, double& value)
{
    std::string number = KmlTextValue(text);
    // "52,5" reads as 52.5, while "1,234.5" becomes "1.234.5", stops at the second point and is
    // refused.
    for (char& c : number)
        if (c == ',') c = '.';
    const char* p = number.data();
    const char* end = p + number.size();
    double parsed = 0.0;
    if (!ReadNumber(p, end, parsed) || p != end) return false;
    value = parsed;
    return true;
}

std::string KmlTextValue(const std::string& text)
{
    const char* begin = SkipSpace(text.data(), text.data() + text.size());
    const char* end = text.data() + text.size();
    while (end > begin && IsXmlSpace(end[-1])) --end;
    return std::string(begin, end);
}

bool ParseKmlPlacemarks(const char* bytes, size_t size, std::vector<Placemark>& placemarks, std::string& error)
{
    KmlReader reader;
    const bool read = reader.Feed(bytes, size, true, error);
    placemarks.insert(placemarks.end(), reader.found.begin(), reader.found.end());
    return read;
}

bool ReadKmlFile(const std::string& path, std::vector<Placemark>& placemarks, std::string& error)
{
    FilePtr fp = OpenRegularFile(path);
    if (!fp) {
        error = "the file cannot be opened";
        return false;
    }
    KmlReader reader;
    std::vector<char> buffer(1 << 16);
    bool read = true;
    for (bool last = false; read && !last;) {
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), fp.get());
        // A short read means either the end or a fault; without this test a fault would pass for
        // the end of the file.
        if (got < buffer.size() && std::ferror(fp.get())) {
            error = "the file cannot be read";
            read = false;
            break;
        }
        // A file of exactly 65536 bytes fills the buffer, so a second read of 0 bytes is what
        // marks the end.
        last = got < buffer.size();
        read = reader.Feed(buffer.data(), got, last, error);
    }
    // What was read before a fault is kept.
    placemarks.insert(placemarks.end(), reader.found.begin(), reader.found.end());
    return read;
}
