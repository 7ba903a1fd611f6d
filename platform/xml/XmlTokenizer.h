#pragma once
// A pull of XML parts in document order over expat: start and end tags, text runs and CDATA
// sections, with entities decoded. Declarations, comments, processing instructions and document
// types are not reported.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TXmlTokenHandler {
    std::function<void(const std::string& Name, const std::vector<std::pair<std::string, std::string>>& Attributes)> OnStartTag;
    std::function<void(const std::string& Name)> OnEndTag;
    // A whole run of text between two tags, or a CDATA section's text.
    std::function<void(const std::string& Text, bool CData)> OnContent;
};

// False for malformed text; Error then tells what and where (line and column).
bool TokenizeXml(std::string_view Text, const TXmlTokenHandler& Handler, std::string& Error);
