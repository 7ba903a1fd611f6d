/*
 * Words the question about files a project load did not find and, on Yes, passes their names to
 * the online search through TProjectFinishLinks.
 */
#include "engine/files/MissingFilesBox.h"

#include <algorithm>

#include "Units/base/MessageBoxHook.h"
#include "engine/files/ProjectFinishLinks.h"
#include "engine/files/StateReadContext.h"

namespace {

constexpr size_t MissingFilesListed = 10;
constexpr uint32_t MissingFilesBoxFlags = 52; // Yes/No, warning icon

} // namespace

// The count picks singular or plural wording, and an empty list would get the plural;
// AskForMissingFiles returns before that.
std::u16string MissingFilesText(const std::vector<std::u16string>& Names)
{
    const bool One = Names.size() == 1;
    const std::u16string W = One ? u"file" : u"файлы";
    const std::u16string T = One ? u"that" : u" Все ";
    std::u16string S = u"Важно!|Эти |данные " + W + u"| которые нужны для этого проекта не найдены.   \r\r";
    // Only the text is cut: of 12 missing files 10 are listed, but a Yes still hands over all 12.
    for (size_t I = 0; I < std::min(Names.size(), MissingFilesListed); ++I)
        S += Names[I] + u"\r";
    S += u"\r";
    S += u"Хотите Вы иметь свой |Контент библиотеки| и найти " + T + u" нужные  " + W +
         u", которые могут быть от старой версии программы?      ";
    S += u"\r\rПримечание: Возобновите этот проект, когда все данные файлы будут найдены.  ";
    return S;
}

void AskForMissingFiles(const std::vector<std::u16string>& Names, TProjectFinishLinks& Links)
{
    if (Names.empty())
        return;
    if (HintMessageBox(MissingFilesText(Names), MissingFilesBoxFlags) == AnswerYes)
        Links.FindMissingSamplesOnline(Names);
}
