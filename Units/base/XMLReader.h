#pragma once
// A small XML document model: a tree of nodes with attributes, read by a lightweight tag
// scanner of our own or by a full tokenizer, and written as indented text. Texts are 8-bit
// (the ANSI code page, UTF-8 here).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Units/base/AbcString.h"
#include "platform/vcl/SysUtils.h"

class EXMLReadError : public Exception { using Exception::Exception; };

// Elements nested deeper than this are refused with EXMLReadError (feeds come from anywhere).
constexpr int32_t MaxXMLDepth = 256;

class TXMLFile;

class TXMLParameter {
    std::string FName;

public:
    TXMLParameter(std::string AName, std::string AValue) : FName(std::move(AName)), Value(std::move(AValue)) {}
    const std::string& Name() const { return FName; }
    std::string Value;
};

class TXMLNode {
public:
    explicit TXMLNode(TXMLFile* AOwner) : FOwner(AOwner), FParameters(true, false) {}
    virtual ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    TXMLFile* Owner() const { return FOwner; }
    std::string Name;
    std::string Content;
    bool LiteralContent = false; // written as a CDATA section

    int32_t NodeCount() const { return int32_t(FNodes.size()); }
    int32_t ParameterCount() const { return FParameters.Count(); }
    TXMLNode* GetNodes(int32_t Index) const; // nullptr outside the range
    TXMLParameter* GetParameters(int32_t Index) const;

    TXMLNode* AddNode();
    // At its sorted place; -1 (and nothing added) when the name is there already, in any case.
    int32_t AddParameter(const std::string& aName, const std::string& Value);
    // nullptr without adding anything when UseDefault and aContent equals DefaultValue.
    TXMLNode* AddSimpleNode(const std::string& aName, const std::string& aContent, bool UseDefault,
                            const std::string& DefaultValue);
    TXMLNode* AddSimpleNodeEx(const std::string& aName, const std::string& aContent, bool LiteralContent,
                              bool UseDefault, const std::string& DefaultValue);
    void Clear(); // children, attributes and content; the name stays
    int32_t IndexOfParameter(const std::string& aName) const;
    std::string ValueOfParameter(const std::string& aName) const;

private:
    TXMLFile* FOwner;
    std::vector<std::unique_ptr<TXMLNode>> FNodes;
    TAbcStringlist FParameters; // names compared in upper case; objects are owned TXMLParameter
};

class TXMLFile {
public:
    TXMLFile();
    virtual ~TXMLFile();
    TXMLFile(const TXMLFile&) = delete;
    TXMLFile& operator=(const TXMLFile&) = delete;

    TXMLNode& Root() { return *FRoot; }
    bool XmlTagRequired = true;

    virtual TXMLNode* CreateNode() { return new TXMLNode(this); }
    // Raises EXMLReadError for malformed text, leaving the document cleared.
    virtual void Parse(std::string_view Text);
    void Clear() { FRoot->Clear(); }

    // A byte-order mark selects the encoding, else the text is 8-bit; line ends become CR LF.
    // A missing file parses as an empty text.
    void LoadFromFile(const std::u16string& FileName, bool XMLTagIsOptional);
    void Write(std::vector<std::string>& Lines) const;
    // CR LF line ends; written beside the target and renamed over it. False, errno set, when not saved.
    bool SaveToFile(const std::u16string& FileName) const;

private:
    std::unique_ptr<TXMLNode> FRoot;
};

// The same tree built by a full XML tokenizer: entities decoded by it, comments, declarations
// and processing instructions ignored, whitespace-only text between elements skipped.
class TXMLFile_LibXmlParser : public TXMLFile {
public:
    void Parse(std::string_view Text) override;
};

// The document, or nullptr when the file is missing or malformed, the root is not RootName
// (in any case), or its "version" attribute's major number exceeds MaxVersion. ParserKind 0
// uses the lightweight scanner, 1 the full tokenizer.
std::unique_ptr<TXMLFile> LoadXMLFile(const std::u16string& FileName, const std::string& RootName,
                                      int32_t MaxVersion, int32_t& Version, int32_t ParserKind);
