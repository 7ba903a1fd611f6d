/*
 * Builds a small ELF shared library in memory, byte by byte, for 32-bit or 64-bit readers.
 * ElfImage first works out where each part will lie, since the header and section table come first
 * and must point forward, then appends the parts in that same order through TImage. The computed
 * offsets and the order of writing must therefore be changed together.
 */
#include "Units/base/tests/ElfImages.h"

namespace vntest {

namespace {

class TImage {
public:
    explicit TImage(bool SetWide) : Wide(SetWide) {}
    std::vector<uint8_t> Bytes;

    size_t Size() const { return Bytes.size(); }
    void U8(uint8_t V) { Bytes.push_back(V); }
    void U16(uint16_t V) { Put(V, 2); }
    void U32(uint32_t V) { Put(V, 4); }
    void Word(uint64_t V) { Put(V, Wide ? 8 : 4); } // an address, offset or size of the class
    // Pads with zeros up to an absolute offset, not by a number of bytes; an offset below the
    // current size would cut bytes off.
    void Pad(size_t To) { Bytes.resize(To, 0); }

private:
    // Lowest byte first: 0x1234 in two bytes is written as 34 12.
    void Put(uint64_t V, size_t Width)
    {
        for (size_t I = 0; I < Width; ++I)
            Bytes.push_back(uint8_t(V >> (8 * I)));
    }
    bool Wide;
};

} // namespace

std::vector<uint8_t> ElfImage(bool Wide, uint16_t Machine, const std::vector<TElfSymbol>& Symbols)
{
    const size_t HeaderSize = Wide ? 64 : 52, SectionSize = Wide ? 64 : 40, SymbolSize = Wide ? 24 : 16;
    const size_t SectionCount = 4; // none, .dynsym, .dynstr, .shstrtab

    // The string table begins with a zero byte, so that offset 0 is the empty name and real names
    // start at 1.
    std::string DynStr(1, '\0');
    std::vector<uint32_t> NameAt;
    for (const TElfSymbol& S : Symbols) {
        NameAt.push_back(uint32_t(DynStr.size()));
        DynStr += S.Name + '\0';
    }
    // The explicit length keeps the embedded zeros. The names start at 1, 9 and 17, the numbers
    // given to Section below.
    const std::string ShStr = std::string("\0.dynsym\0.dynstr\0.shstrtab\0", 27);
    const size_t SectionsAt = HeaderSize, DynStrAt = SectionsAt + SectionCount * SectionSize;
    const size_t ShStrAt = DynStrAt + DynStr.size();
    // Rounds up to a multiple of 8 for the symbol table. A 64-bit image without symbols has its
    // strings at 320 and 321, ending at 348, so the table starts at 352.
    const size_t SymbolsAt = (ShStrAt + ShStr.size() + 7) / 8 * 8;
    const size_t SymbolsSize = (Symbols.size() + 1) * SymbolSize;

    TImage I(Wide);
    for (uint8_t B : {uint8_t(0x7F), uint8_t('E'), uint8_t('L'), uint8_t('F')})
        I.U8(B);
    I.U8(Wide ? 2 : 1); // class
    I.U8(1);            // little-endian
    I.U8(1);            // version
    I.Pad(16);
    I.U16(3); // ET_DYN
    I.U16(Machine);
    I.U32(1);
    I.Word(0);          // entry
    I.Word(0);          // program headers
    I.Word(SectionsAt); // section headers
    I.U32(0);           // flags
    I.U16(uint16_t(HeaderSize));
    I.U16(Wide ? 56 : 32);
    I.U16(0);
    I.U16(uint16_t(SectionSize));
    I.U16(uint16_t(SectionCount));
    I.U16(3); // names in .shstrtab

    // Writes one section header. Type 11 is a dynamic symbol table and 3 a string table; Link 2
    // ties the symbols to .dynstr, and Info 1 is the first symbol that is not local.
    const auto Section = [&](uint32_t Name, uint32_t Type, size_t Offset, size_t Size, uint32_t Link, uint32_t Info, size_t Entry) {
        const size_t At = I.Size();
        I.U32(Name);
        I.U32(Type);
        I.Word(Type == 11 ? 2 : 0); // flags: allocated
        I.Word(Type == 0 ? 0 : Offset); // address as its offset
        I.Word(Offset);
        I.Word(Size);
        I.U32(Link);
        I.U32(Info);
        I.Word(Type == 11 ? 8 : 1);
        I.Word(Entry);
        I.Pad(At + SectionSize);
    };
    Section(0, 0, 0, 0, 0, 0, 0);
    Section(1, 11, SymbolsAt, SymbolsSize, 2, 1, SymbolSize); // .dynsym
    Section(9, 3, DynStrAt, DynStr.size(), 0, 0, 0);          // .dynstr
    Section(17, 3, ShStrAt, ShStr.size(), 0, 0, 0);           // .shstrtab
    I.Bytes.insert(I.Bytes.end(), DynStr.begin(), DynStr.end());
    I.Bytes.insert(I.Bytes.end(), ShStr.begin(), ShStr.end());
    // Fills the alignment gap and the first table entry with zeros in one go, as ELF reserves
    // symbol 0.
    I.Pad(SymbolsAt + SymbolSize); // the null symbol
    for (size_t K = 0; K < Symbols.size(); ++K) {
        // Section index 0 marks a symbol as undefined, that is, an import.
        const uint16_t Index = Symbols[K].Defined ? 1 : 0;
        const uint8_t Info = 0x12; // global function
        I.U32(NameAt[K]);
        // The two classes order the fields differently: 64-bit puts info and section index before
        // the value, 32-bit after the size.
        if (Wide) {
            I.U8(Info);
            I.U8(0);
            I.U16(Index);
            I.Word(Symbols[K].Defined ? 0x1000 : 0); // value
            I.Word(0);                               // size
        } else {
            I.Word(Symbols[K].Defined ? 0x1000 : 0);
            I.Word(0);
            I.U8(Info);
            I.U8(0);
            I.U16(Index);
        }
    }
    return std::move(I.Bytes);
}

} // namespace vntest
