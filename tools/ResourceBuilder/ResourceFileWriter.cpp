/*
 * Turns each Add call into one finished byte record straight away, so that Build only has to join
 * the header and the records. A picture is therefore packed with the compression set at the time
 * of its Add call, and a later SetCompression does not reach it. Each Add method checks its whole
 * input before it builds anything, so a refusal leaves m_records as it was. The Put helpers write
 * numbers low byte first, whatever the byte order of the machine.
 */
#include "ResourceBuilder/ResourceFileWriter.h"

#include "VCLIBNG/Picture/VCPictureSixteen.h"

#include <cstdio>
#include <memory>

namespace {

// Low byte first: 0x1234 becomes 34 12. The cast drops the upper bits.
void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The array reference admits only four-character literals, whose fifth element is the terminator;
// that one is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5])
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The largest count the 16-bit length fields of text and sound records can hold.
constexpr uint32_t kMaxCount = 0xFFFF;

bool Fits(const ResourcePicture& picture)
{
    // Widened before multiplying, since 65535 x 65535 would overflow the int both sides are
    // promoted to.
    return picture.pixels.size() == size_t(picture.width) * picture.height;
}

bool AllFit(const std::vector<ResourcePicture>& pictures)
{
    for (const ResourcePicture& picture : pictures)
        if (!Fits(picture)) return false;
    return true;
}

} // namespace

ResourcePicture ResourcePicture::Solid(uint16_t width, uint16_t height, uint16_t colour)
{
    ResourcePicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(size_t(width) * height, colour);
    return picture;
}

// Appends size, compression, byte count and pixel bytes. It has no failing path, because an
// unsuccessful compression falls back to plain pixels, and so the Add methods ignore the result.
bool ResourceFileWriter::PutPicture(std::vector<uint8_t>& out, const ResourcePicture& picture) const
{
    std::vector<uint8_t> plain;
    plain.reserve(picture.pixels.size() * 2);
    for (uint16_t pixel : picture.pixels) PutU16(plain, pixel);
    // A local copy, so that falling back to plain for one picture leaves the setting for the next
    // ones.
    uint32_t compression = m_compression;
    std::unique_ptr<uint8_t[]> packed;
    uint32_t packedSize = 0;
    // Pixels the compressor cannot shrink are stored plain, as the picture writer does.
    if (compression == kCompressionNone || plain.empty() ||
        !VCPictureSixteen::Compress(compression, plain.data(), static_cast<uint32_t>(plain.size()),
                                    packed, packedSize))
        compression = kCompressionNone;
    PutU16(out, picture.width);
    PutU16(out, picture.height);
    PutU32(out, compression);
    if (compression == kCompressionNone) {
        // Counts bytes, not pixels: a plain 2 x 2 picture stores 8.
        PutU32(out, static_cast<uint32_t>(plain.size()));
        out.insert(out.end(), plain.begin(), plain.end());
    } else {
        PutU32(out, packedSize);
        out.insert(out.end(), packed.get(), packed.get() + packedSize);
    }
    return true;
}

bool ResourceFileWriter::AddCursor(uint32_t id, uint16_t drawMode, uint16_t hotX, uint16_t hotY,
                                   uint16_t frameTime, const std::vector<ResourcePicture>& frames,
                                   uint32_t flags)
{
    if (!AllFit(frames)) return false;
    std::vector<uint8_t> record;
    PutTag(record, "CUR ");
    PutU32(record, id);
    PutU32(record, flags);
    PutU16(record, drawMode);
    PutU16(record, hotX);
    PutU16(record, hotY);
    PutU16(record, frameTime);
    // Frame counts take 32 bits, so unlike text and names they need no kMaxCount test.
    PutU32(record, static_cast<uint32_t>(frames.size()));
    for (const ResourcePicture& frame : frames) PutPicture(record, frame);
    m_records.push_back(std::move(record));
    return true;
}

bool ResourceFileWriter::AddPicture(uint32_t id, const ResourcePicture& picture, uint32_t flags)
{
    if (!Fits(picture)) return false;
    std::vector<uint8_t> record;
    PutTag(record, "PIC ");
    PutU32(record, id);
    PutU32(record, flags);
    // No count goes before the picture here, unlike in the "PICC" record.
    PutPicture(record, picture);
    m_records.push_back(std::move(record));
    return true;
}

bool ResourceFileWriter::AddPictures(uint32_t id, const std::vector<ResourcePicture>& pictures,
                                     uint32_t flags)
{
    if (!AllFit(pictures)) return false;
    std::vector<uint8_t> record;
    PutTag(record, "PICC");
    PutU32(record, id);
    PutU32(record, flags);
    PutU32(record, static_cast<uint32_t>(pictures.size()));
    for (const ResourcePicture& picture : pictures) PutPicture(record, picture);
    m_records.push_back(std::move(record));
    return true;
}

bool ResourceFileWriter::AddText(uint32_t id, const std::vector<std::u16string>& strings,
                                 uint32_t flags)
{
    if (strings.size() > kMaxCount) return false;
    for (const std::u16string& text : strings)
        if (text.size() > kMaxCount) return false;
    std::vector<uint8_t> record;
    PutTag(record, "TEXT");
    PutU32(record, id);
    PutU32(record, flags);
    PutU16(record, static_cast<uint16_t>(strings.size()));
    for (const std::u16string& text : strings) {
        // Counts UTF-16 units, so a character stored as a surrogate pair counts as two.
        PutU16(record, static_cast<uint16_t>(text.size()));
        for (char16_t unit : text) PutU16(record, static_cast<uint16_t>(unit));
    }
    m_records.push_back(std::move(record));
    return true;
}

bool ResourceFileWriter::AddSounds(uint32_t id, const std::vector<std::string>& names,
                                   uint32_t flags)
{
    if (names.size() > kMaxCount) return false;
    for (const std::string& name : names)
        if (name.size() > kMaxCount) return false;
    std::vector<uint8_t> record;
    PutTag(record, "WAVE");
    PutU32(record, id);
    PutU32(record, flags);
    PutU16(record, static_cast<uint16_t>(names.size()));
    for (const std::string& name : names) {
        PutU16(record, static_cast<uint16_t>(name.size()));
        // The name's bytes follow their count unchanged, with no terminator.
        record.insert(record.end(), name.begin(), name.end());
    }
    m_records.push_back(std::move(record));
    return true;
}

std::vector<uint8_t> ResourceFileWriter::Build() const
{
    std::vector<uint8_t> out;
    PutTag(out, "VRES");
    PutU32(out, kVersion);
    // Must equal the number of records appended below; both come from m_records.
    PutU32(out, RecordCount());
    for (const std::vector<uint8_t>& record : m_records)
        out.insert(out.end(), record.begin(), record.end());
    return out;
}

bool ResourceFileWriter::WriteFile(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Build();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, as buffered bytes may fail only when they are flushed.
    return std::fclose(file) == 0 && whole;
}

// Decodes one sequence at a time: the lead byte gives the length and the top bits, and each
// following byte adds six more. For E2 82 AC the code goes 2, 0x82, 0x20AC.
std::u16string ResourceFileWriter::FromUtf8(const std::string& text)
{
    constexpr char32_t kReplacement = 0xFFFD;
    std::u16string out;
    size_t at = 0;
    while (at < text.size()) {
        const uint8_t lead = static_cast<uint8_t>(text[at]);
        size_t extra = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        } else {
            out.push_back(static_cast<char16_t>(kReplacement));
            ++at;
            continue;
        }
        // The sequence must be whole.
        bool valid = at + extra < text.size();
        // Testing valid first keeps the loop from reading past the end when the sequence is cut
        // short.
        for (size_t i = 1; valid && i <= extra; ++i) {
            const uint8_t next = static_cast<uint8_t>(text[at + i]);
            if ((next & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
        // C0 AF shows the overlong case: it decodes to 0x2F, below the 0x80 that two bytes must
        // reach. A single byte passes, as its smallest value is 0.
        if (valid &&
            (code < kSmallest[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF))
            valid = false;
        // Moves on by one byte only, so a good character right after a broken lead is still read.
        // A lone E2 82 gives two replacements, one for each byte.
        if (!valid) {
            out.push_back(static_cast<char16_t>(kReplacement));
            ++at;
            continue;
        }
        if (code >= 0x10000) {
            // Splits the 20 bits left after the subtraction into two surrogates. U+1F600 leaves
            // 0xF600, which gives D83D and DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        at += extra + 1;
    }
    return out;
}
