#include "proof/hyphen/hyphenator.h"
#include "proof/hyphen/liang_patterns.h"

#include "base/utf8.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>

namespace calvera::proof::hyphen {
namespace {

struct Table {
    HyphenLang lang;
    std::vector<std::string_view> words;  // hyphenated as the language's installed pattern file hyphenates them
};

// The points of the pattern files of the hyphen-* packages by Liang's rule, with two letters at
// least on either side (more where the file asks). The hyphen library agrees on most words; where
// it gives fewer points (mostly with the files in 8-bit character sets), its answer follows the
// word, and ours is the syllable division of the language. The Italian file knows no accented letter, so its
// words here have none: a word with a letter the patterns never use gets no answer from them.
const Table kTables[] = {
    {HyphenLang::English,
     {
         "hy-phen-ation",
         "com-puter",
         "as-so-ci-a-tion",
         "in-for-ma-tion",
         "de-vel-op-ment",
         "uni-ver-sity",
         "en-vi-ron-ment",
         "par-tic-u-lar",
         "gov-ern-ment",
         "in-ter-na-tional",
         "or-ga-ni-za-tion",
         "un-der-stand-ing",
         "re-spon-si-bil-ity",
         "al-go-rithm",
         "type-writer",
     }},
    {HyphenLang::French,
     {
         "hy-phé-na-tion",
         "or-di-na-teur",
         "dé-ve-lop-pe-ment",
         "gou-ver-ne-ment",
         "in-ter-na-tio-nale",
         "com-pré-hen-sion",
         "res-pon-sa-bi-li-té",
         "bi-blio-thèque",
         "ex-tra-or-di-naire",
         "élec-tri-ci-té",
         "pho-to-gra-phie",
         "phi-lo-so-phie",
         "ma-thé-ma-tiques",
         "an-ti-cons-ti-tu-tion-nel-le-ment",
         "au-jour-d'hui",
     }},
    {HyphenLang::German,
     {
         "Sil-ben-tren-nung",
         "Recht-schrei-bung",
         "Ent-wick-lung",
         "Wis-sen-schaft",
         "Freund-schaft",
         "Bun-des-re-gie-rung",
         "Ge-schwin-dig-keit",
         "Ver-ant-wor-tung",
         "Uni-ver-si-tät",
         "Schiff-fahrt",
         "Do-nau-dampf-schiff",
         "Ar-beits-platz",
         "Mög-lich-keit",
         "Stra-ßen-bahn",
         "Fern-seh-ap-pa-rat",
     }},
    {HyphenLang::Italian,
     {
         "sil-la-ba-zio-ne",
         "com-pu-ter",  // the hyphen library: com-puter, though the file's "1t" allows the second break
         "pro-fes-so-re",
         "in-for-ma-zio-ne",
         "svi-lup-po",
         "go-ver-no",
         "in-ter-na-zio-na-le",
         "re-spon-sa-bi-le",
         "bi-blio-te-ca",
         "straor-di-na-rio",  // the hyphen library: straor-di-nario
         "set-ti-ma-na",
         "fo-to-gra-fia",
         "fi-lo-so-fia",
         "ma-te-ma-ti-ca",
         "com-pren-sio-ne",
     }},
    {HyphenLang::Polish,
     {
         "prze-no-sze-nie",
         "kom-pu-ter",
         "uni-wer-sy-tet",
         "in-for-ma-cja",
         "roz-wój",
         "rzecz-po-spo-li-ta",
         "mię-dzy-na-ro-do-wy",
         "od-po-wie-dzial-ność",
         "bi-blio-te-ka",
         "nad-zwy-czaj-ny",
         "elek-trycz-ność",
         "fo-to-gra-fia",
         "fi-lo-zo-fia",
         "ma-te-ma-ty-ka",
         "zro-zu-mie-nie",
     }},
    {HyphenLang::Russian,
     {
         "пе-ре-нос",
         "ком-пью-тер",  // the hyphen library: компью-тер
         "уни-вер-си-тет",
         "ин-фор-ма-ция",  // the hyphen library: информа-ция
         "раз-ви-тие",
         "пра-ви-тель-ство",  // the hyphen library: пра-ви-тельство
         "меж-ду-на-род-ный",  // the hyphen library: между-на-род-ный
         "от-вет-ствен-ность",
         "биб-лио-те-ка",  // the hyphen library: биб-лио-тека
         "чрез-вы-чай-ный",
         "элек-три-че-ство",
         "фо-то-гра-фия",  // the hyphen library: фотография
         "фи-ло-со-фия",  // the hyphen library: фи-лософия
         "ма-те-ма-ти-ка",  // the hyphen library: матема-ти-ка
         "по-ни-ма-ние",  // the hyphen library: понима-ние
     }},
    {HyphenLang::Czech,
     {
         "dě-le-ní",  // the hyphen library: dě-lení
         "po-čí-tač",
         "uni-ver-zi-ta",  // the hyphen library: univerzi-ta
         "in-for-ma-ce",  // the hyphen library: infor-ma-ce
         "roz-voj",
         "vlá-da",
         "me-zi-ná-rod-ní",  // the hyphen library: mezi-ná-rodní
         "od-po-věd-nost",  // the hyphen library: od-po-vědnost
         "knihov-na",
         "mi-mo-řád-ný",  // the hyphen library: mi-mo-řádný
         "elektři-na",
         "fo-to-gra-fie",  // the hyphen library: fo-to-grafie
         "fi-lo-zo-fie",  // the hyphen library: fi-lo-zofie
         "ma-te-ma-ti-ka",  // the hyphen library: ma-te-ma-tika
         "po-ro-zu-mě-ní",
     }},
    {HyphenLang::Croatian,
     {
         "ras-tav-lja-nje",
         "ra-ču-na-lo",
         "sve-uči-li-šte",
         "in-for-ma-ci-ja",
         "ra-zvoj",
         "vla-da",
         "me-đu-na-rod-ni",
         "od-go-vor-nost",
         "knjiž-ni-ca",
         "iz-van-re-dan",
         "elek-trič-nost",
         "fo-to-gra-fi-ja",
         "fi-lo-zo-fi-ja",
         "ma-te-ma-ti-ka",
         "ra-zu-mi-je-va-nje",
     }},
    {HyphenLang::Portuguese,
     {
         "hi-fe-ni-za-ção",
         "com-pu-ta-dor",
         "uni-ver-si-da-de",
         "in-for-ma-ção",
         "de-sen-vol-vi-men-to",
         "go-ver-no",
         "in-ter-na-ci-o-nal",
         "res-pon-sa-bi-li-da-de",
         "bi-bli-o-te-ca",
         "ex-tra-or-di-ná-rio",
         "ele-tri-ci-da-de",
         "fo-to-gra-fia",
         "fi-lo-so-fia",
         "ma-te-má-ti-ca",
         "com-pre-en-são",
     }},
    {HyphenLang::Bulgarian,
     {
         "пре-на-ся-не",
         "ком-пю-тър",
         "уни-вер-си-тет",
         "ин-фор-ма-ция",
         "раз-ви-тие",
         "пра-ви-тел-с-т-во",
         "меж-ду-на-ро-ден",
         "от-го-вор-ност",
         "биб-ли-о-те-ка",
         "из-вън-ре-ден",
         "елек-т-ри-чес-т-во",
         "фо-тог-ра-фия",
         "фи-ло-со-фия",
         "ма-те-ма-ти-ка",
         "раз-би-ра-не",
     }},
};

std::vector<char32_t> lowered(std::string_view word, std::vector<std::size_t>& points)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < word.size();) {
        const auto d = base::utf8::decode(word, i);
        i += d.length;
        if (d.scalar == '-')
            points.push_back(out.size());
        else
            out.push_back(static_cast<char32_t>(u_tolower(static_cast<UChar32>(d.scalar))));
    }
    return out;
}

TEST(HyphenDic, GivesThePointsOfTheInstalledPatternFiles)
{
    for (const Table& table : kTables) {
        SCOPED_TRACE(pattern_file_name(table.lang));
        const HyphenDic* dic = language_patterns(table.lang);
        if (!dic)
            GTEST_SKIP() << "the hyphen-* pattern files are not installed";
        ASSERT_EQ(table.words.size(), 15u);
        for (std::string_view hyphenated : table.words) {
            SCOPED_TRACE(hyphenated);
            std::vector<std::size_t> expected;
            const std::vector<char32_t> word = lowered(hyphenated, expected);
            const auto breaks = hyphen_dic_breaks(*dic, word);
            ASSERT_TRUE(breaks.has_value());
            // The hyphen library applies the file's own minimums where they are larger.
            const std::size_t left = std::max<std::size_t>(2, dic->left_min);
            const std::size_t right = std::max<std::size_t>(2, dic->right_min);
            std::vector<std::size_t> got;
            for (std::uint32_t k : *breaks) {
                if (k >= left && k + right <= word.size())
                    got.push_back(k);
            }
            EXPECT_EQ(got, expected);
        }
    }
}

}
}
