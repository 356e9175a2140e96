#include "analyze/valid_utf8.h"

#include <boost/locale/utf.hpp>

std::string ValidUtf8(const std::string& text)
{
    using Utf8 = boost::locale::utf::utf_traits<char>;
    static const char* const kReplacement = "\xEF\xBF\xBD";
    std::string valid;
    valid.reserve(text.size());
    auto it = text.begin();
    while (it != text.end())
    {
        auto next = it;
        const boost::locale::utf::code_point c = Utf8::decode(next, text.end());
        if (c == boost::locale::utf::illegal || c == boost::locale::utf::incomplete)
        {
            // One byte at a time: the decoder may have taken the first byte
            // of the following character along with the bad one.
            valid += kReplacement;
            ++it;
        }
        else
        {
            valid.append(it, next);
            it = next;
        }
    }
    return valid;
}
