/*
 * Turns XML text into calls on a handler by letting expat parse it in one go. The expat callbacks
 * share one TState as user data: character data is gathered in Text and handed on as one run when
 * a tag, CDATA section, comment or processing instruction ends it. An exception from a handler is
 * kept in TState, stops the parser and comes back as the Error of TokenizeXml.
 */
#include "platform/xml/XmlTokenizer.h"

#include <climits>
#include <expat.h>

namespace {

struct TState {
    const TXmlTokenHandler* Handler;
    std::string Text;
    bool InCData = false;
    XML_Parser Parser;
    std::string Error; // set when a handler threw
};

void FlushText(TState& S)
{
    // Neighbours such as two tags in a row have no text between them and give no call; white space
    // does count as text.
    if (S.Text.empty())
        return;
    if (S.Handler->OnContent)
        S.Handler->OnContent(S.Text, false);
    S.Text.clear();
}

// Handlers may throw; expat is C, so the error is kept and parsing stopped instead.
template <typename F>
void Guarded(TState& S, F&& Call)
{
    try {
        Call();
    } catch (const std::exception& E) {
        S.Error = E.what();
        // XML_FALSE makes the stop final, so XML_Parse returns an error.
        XML_StopParser(S.Parser, XML_FALSE);
    }
}

void OnStart(void* Data, const XML_Char* Name, const XML_Char** Attrs)
{
    TState& S = *static_cast<TState*>(Data);
    Guarded(S, [&] {
        // Text gathered before the tag goes out first, which keeps the calls in document order.
        FlushText(S);
        std::vector<std::pair<std::string, std::string>> List;
        // Names and values alternate up to a null pointer: x, 1, y, 2, null becomes the pairs (x,
        // 1) and (y, 2).
        for (int I = 0; Attrs[I]; I += 2)
            List.emplace_back(Attrs[I], Attrs[I + 1]);
        if (S.Handler->OnStartTag)
            S.Handler->OnStartTag(Name, List);
    });
}

void OnEnd(void* Data, const XML_Char* Name)
{
    TState& S = *static_cast<TState*>(Data);
    Guarded(S, [&] {
        FlushText(S);
        if (S.Handler->OnEndTag)
            S.Handler->OnEndTag(Name);
    });
}

void OnCharacters(void* Data, const XML_Char* Text, int Len)
{
    // Expat may deliver one run in several pieces, none of them null-terminated, so they are
    // joined here by length.
    static_cast<TState*>(Data)->Text.append(Text, size_t(Len));
}

void OnCDataStart(void* Data)
{
    TState& S = *static_cast<TState*>(Data);
    Guarded(S, [&] { FlushText(S); });
}

void OnCDataEnd(void* Data)
{
    TState& S = *static_cast<TState*>(Data);
    Guarded(S, [&] {
        // FlushText would not do here: this call passes true, and an empty section is reported
        // too.
        if (S.Handler->OnContent)
            S.Handler->OnContent(S.Text, true);
        S.Text.clear();
    });
}

// Comments and processing instructions end a text run as a tag would.
void OnComment(void* Data, const XML_Char*)
{
    TState& S = *static_cast<TState*>(Data);
    Guarded(S, [&] { FlushText(S); });
}

void OnInstruction(void* Data, const XML_Char*, const XML_Char*)
{
    OnComment(Data, nullptr);
}

} // namespace

bool TokenizeXml(std::string_view Text, const TXmlTokenHandler& Handler, std::string& Error)
{
    Error.clear();
    // XML_Parse takes the length as an int.
    if (Text.size() > size_t(INT_MAX)) {
        Error = "the text is too long";
        return false;
    }
    TState S{&Handler, {}, false, XML_ParserCreate(nullptr), {}};
    if (!S.Parser) {
        Error = "out of memory";
        return false;
    }
    XML_SetUserData(S.Parser, &S);
    XML_SetElementHandler(S.Parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(S.Parser, OnCharacters);
    XML_SetCdataSectionHandler(S.Parser, OnCDataStart, OnCDataEnd);
    XML_SetCommentHandler(S.Parser, OnComment);
    XML_SetProcessingInstructionHandler(S.Parser, OnInstruction);
    const bool Ok = XML_Parse(S.Parser, Text.data(), int(Text.size()), XML_TRUE) == XML_STATUS_OK;
    // The handler's message goes first, because stopping the parser makes expat report an error of
    // its own as well.
    if (!S.Error.empty()) {
        Error = S.Error;
    } else if (!Ok) {
        // Expat counts columns from 0, so an error at its column 4 is given as column 5. The
        // position is read before the parser is freed.
        Error = std::string(XML_ErrorString(XML_GetErrorCode(S.Parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(S.Parser)) + ", column " +
                std::to_string(XML_GetCurrentColumnNumber(S.Parser) + 1);
    }
    XML_ParserFree(S.Parser);
    return Ok && S.Error.empty();
}
