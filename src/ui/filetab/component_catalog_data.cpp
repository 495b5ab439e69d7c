#include "ui/filetab/component_catalog.h"

// These two names are declared at global scope, ahead of the namespace, because they must match
// symbols the linker supplies; inside calvera::ui::filetab they would name different variables and
// the link would fail. They are arrays of unknown bound rather than pointers because the symbol's
// own address is where the text begins. Declared as const char*, the first bytes of the licence
// would be read as an address. The extern is needed too: a const variable at namespace scope is
// otherwise private to its source file.
extern const char calvera_outfit_licence_start[];
// Marks the position just past the last byte of the text, so it serves only as an address and is
// not to be read through. It is the one way to get the length here, since sizeof does not work on
// an array of unknown bound. With the start at 0x1000 and this at 0x1400, for example, the text is
// 0x400, or 1024, bytes long. Both symbols must come from the same embedded text, with this one
// not below the start.
extern const char calvera_outfit_licence_end[];

namespace calvera::ui::filetab {

// The rows are data: a row with a "package" takes what the installed package says of itself when
// the catalogue is loaded, so only our own components and the embedded face carry a version here.
std::string_view builtin_catalog_text()
{
    static constexpr std::string_view kText = R"json({
 "schema_version": 1,
 "scope": "the components Norvel Calvera ships with or runs on",
 "components": [
  {
   "name": "Calvera document engine",
   "name_ar": "محرك مستندات كالفيرا",
   "kind": "engine",
   "availability": "embedded",
   "version": "0.8.0",
   "licence": "LicenseRef-Norvel",
   "licence_files": [
    "LICENCES.md"
   ],
   "link": "https://www.norvel.example/calvera",
   "reference": "Norvel",
   "reference_ar": "نورفل",
   "reference_url": "https://www.norvel.example",
   "release_date": "2026-11-28"
  },
  {
   "name": "Arabic language engines",
   "name_ar": "محركات اللغة العربية",
   "kind": "engine",
   "availability": "embedded",
   "version": "0.8.0",
   "licence": "LicenseRef-Norvel",
   "licence_files": [
    "LICENCES.md"
   ],
   "link": "https://www.norvel.example/calvera",
   "reference": "Norvel",
   "reference_ar": "نورفل",
   "reference_url": "https://www.norvel.example",
   "release_date": "2026-11-28"
  },
  {
   "name": "Calvera icon set",
   "name_ar": "مجموعة أيقونات كالفيرا",
   "kind": "library",
   "availability": "embedded",
   "version": "0.8.0",
   "licence": "LicenseRef-Norvel",
   "licence_files": [
    "LICENCES.md"
   ],
   "link": "https://www.norvel.example/calvera",
   "reference": "Norvel",
   "reference_ar": "نورفل",
   "reference_url": "https://www.norvel.example",
   "release_date": "2026-11-28"
  },
  {
   "name": "Outfit",
   "kind": "font",
   "availability": "embedded",
   "version": "5.3.0",
   "release_date": "",
   "licence": "OFL-1.1",
   "licence_label": "SIL Open Font License 1.1",
   "licence_files": [
    "Outfit-OFL.txt"
   ],
   "link": "https://github.com/Outfitio/Outfit-Fonts",
   "reference": "Outfit.io",
   "reference_url": "https://outfit.io",
   "unknown_reasons": {
    "size_bytes": "Built into the program with its splash screen.",
    "release_date": "The font's publisher records no release date for this cut."
   },
   "sources": [
    "npm:@fontsource/outfit@5.3.0"
   ]
  },
  {
   "name": "Hunspell",
   "kind": "engine",
   "version": "",
   "licence": "MPL-1.1 OR GPL-2.0-or-later OR LGPL-2.1-or-later",
   "link": "https://hunspell.github.io",
   "reference": "Hunspell project",
   "package": "hunspell",
   "licence_files": [
    "hunspell/copyright"
   ],
   "availability": "shipped",
   "source": "debian:hunspell",
   "name_ar": "هنسبل",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "Arabic spelling dictionary (Ayaspell)",
   "kind": "dictionary",
   "version": "",
   "licence": "GPL-2.0-or-later OR LGPL-2.1-or-later OR MPL-1.1",
   "link": "https://sourceforge.net/projects/ayaspell/",
   "reference": "Ayaspell project",
   "package": "hunspell-ar",
   "licence_files": [
    "hunspell-ar/copyright"
   ],
   "availability": "shipped",
   "source": "debian:hunspell-ar",
   "name_ar": "قاموس التدقيق الإملائي العربي (آية سبل)",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "English (US) spelling dictionary",
   "kind": "dictionary",
   "version": "",
   "licence": "LicenseRef-SCOWL",
   "link": "http://wordlist.aspell.net",
   "reference": "SCOWL",
   "package": "hunspell-en-us",
   "licence_files": [
    "hunspell-en-us/copyright"
   ],
   "availability": "shipped",
   "source": "debian:hunspell-en-us",
   "name_ar": "قاموس التدقيق الإملائي الإنجليزي (الولايات المتحدة)",
   "licence_label": "SCOWL licence",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "Hyphenation library",
   "kind": "library",
   "version": "",
   "licence": "GPL-2.0-or-later OR LGPL-2.1-or-later OR MPL-1.1",
   "link": "https://github.com/hunspell/hyphen",
   "reference": "Hunspell project",
   "package": "libhyphen-dev",
   "licence_files": [
    "libhyphen-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libhyphen-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "English (US) hyphenation patterns",
   "kind": "language data",
   "version": "",
   "licence": "LGPL-2.1-or-later",
   "link": "https://github.com/hunspell/hyphen",
   "reference": "Hunspell project",
   "package": "hyphen-en-us",
   "licence_files": [
    "hyphen-en-us/copyright"
   ],
   "availability": "shipped",
   "source": "debian:hyphen-en-us",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "Tesseract OCR",
   "kind": "engine",
   "version": "",
   "licence": "Apache-2.0",
   "link": "https://github.com/tesseract-ocr/tesseract",
   "reference": "Tesseract OCR project",
   "package": "tesseract-ocr",
   "licence_files": [
    "tesseract-ocr/copyright"
   ],
   "availability": "shipped",
   "source": "debian:tesseract-ocr",
   "name_ar": "تسراكت",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "Tesseract Arabic data",
   "kind": "language data",
   "version": "",
   "licence": "Apache-2.0",
   "link": "https://github.com/tesseract-ocr/tessdata_fast",
   "reference": "Tesseract OCR project",
   "package": "tesseract-ocr-ara",
   "licence_files": [
    "tesseract-ocr-ara/copyright"
   ],
   "availability": "shipped",
   "source": "debian:tesseract-ocr-ara",
   "name_ar": "بيانات تسراكت العربية",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "Tesseract English data",
   "kind": "language data",
   "version": "",
   "licence": "Apache-2.0",
   "link": "https://github.com/tesseract-ocr/tessdata_fast",
   "reference": "Tesseract OCR project",
   "package": "tesseract-ocr-eng",
   "licence_files": [
    "tesseract-ocr-eng/copyright"
   ],
   "availability": "shipped",
   "source": "debian:tesseract-ocr-eng",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "eSpeak NG",
   "kind": "engine",
   "version": "",
   "licence": "GPL-3.0-or-later",
   "link": "https://github.com/espeak-ng/espeak-ng",
   "reference": "eSpeak NG project",
   "package": "espeak-ng",
   "licence_files": [
    "espeak-ng/copyright"
   ],
   "availability": "shipped",
   "source": "debian:espeak-ng",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "HarfBuzz",
   "kind": "library",
   "version": "",
   "licence": "MIT",
   "link": "https://harfbuzz.github.io",
   "reference": "HarfBuzz project",
   "package": "libharfbuzz-dev",
   "licence_files": [
    "libharfbuzz-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libharfbuzz-dev",
   "reference_url": "https://github.com/harfbuzz/harfbuzz",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "FreeType",
   "kind": "library",
   "version": "",
   "licence": "FTL OR GPL-2.0-or-later",
   "link": "https://freetype.org",
   "reference": "FreeType project",
   "package": "libfreetype-dev",
   "licence_files": [
    "libfreetype-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libfreetype-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "ICU",
   "kind": "library",
   "version": "",
   "licence": "Unicode-DFS-2016",
   "link": "https://icu.unicode.org",
   "reference": "Unicode Consortium",
   "package": "libicu-dev",
   "licence_files": [
    "libicu-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libicu-dev",
   "reference_url": "https://www.unicode.org",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "SDL",
   "kind": "library",
   "version": "",
   "licence": "Zlib",
   "link": "https://www.libsdl.org",
   "reference": "SDL project",
   "package": "libsdl2-dev",
   "licence_files": [
    "libsdl2-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libsdl2-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "Dear ImGui",
   "kind": "library",
   "version": "",
   "licence": "MIT",
   "link": "https://github.com/ocornut/imgui",
   "reference": "Omar Cornut and contributors",
   "package": "libimgui-dev",
   "licence_files": [
    "libimgui-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libimgui-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "cairo",
   "kind": "library",
   "version": "",
   "licence": "LGPL-2.1-only OR MPL-1.1",
   "link": "https://www.cairographics.org",
   "reference": "cairo project",
   "package": "libcairo2-dev",
   "licence_files": [
    "libcairo2-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libcairo2-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "qpdf",
   "kind": "library",
   "version": "",
   "licence": "Apache-2.0",
   "link": "https://qpdf.sourceforge.io",
   "reference": "qpdf project",
   "package": "libqpdf-dev",
   "licence_files": [
    "libqpdf-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libqpdf-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "pugixml",
   "kind": "library",
   "version": "",
   "licence": "MIT",
   "link": "https://pugixml.org",
   "reference": "Arseny Kapoulkine",
   "package": "libpugixml-dev",
   "licence_files": [
    "libpugixml-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libpugixml-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "Expat",
   "kind": "library",
   "version": "",
   "licence": "MIT",
   "link": "https://libexpat.github.io",
   "reference": "Expat project",
   "package": "libexpat1-dev",
   "licence_files": [
    "libexpat1-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libexpat1-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "libzip",
   "kind": "library",
   "version": "",
   "licence": "BSD-3-Clause",
   "link": "https://libzip.org",
   "reference": "Dieter Baron and Thomas Klausner",
   "package": "libzip-dev",
   "licence_files": [
    "libzip-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libzip-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "zlib",
   "kind": "library",
   "version": "",
   "licence": "Zlib",
   "link": "https://zlib.net",
   "reference": "Jean-loup Gailly and Mark Adler",
   "package": "zlib1g-dev",
   "licence_files": [
    "zlib1g-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:zlib1g-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "Zstandard",
   "kind": "library",
   "version": "",
   "licence": "BSD-3-Clause OR GPL-2.0-only",
   "link": "https://facebook.github.io/zstd/",
   "reference": "Meta Platforms",
   "package": "libzstd-dev",
   "licence_files": [
    "libzstd-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libzstd-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "Brotli",
   "kind": "library",
   "version": "",
   "licence": "MIT",
   "link": "https://github.com/google/brotli",
   "reference": "Google",
   "package": "libbrotli-dev",
   "licence_files": [
    "libbrotli-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libbrotli-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "libgsf",
   "kind": "library",
   "version": "",
   "licence": "LGPL-2.1-only",
   "link": "https://gitlab.gnome.org/GNOME/libgsf",
   "reference": "GNOME project",
   "package": "libgsf-1-dev",
   "licence_files": [
    "libgsf-1-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libgsf-1-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "libpng",
   "kind": "library",
   "version": "",
   "licence": "Libpng",
   "link": "http://www.libpng.org/pub/png/libpng.html",
   "reference": "PNG Development Group",
   "package": "libpng-dev",
   "licence_files": [
    "libpng-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libpng-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "libjpeg-turbo",
   "kind": "library",
   "version": "",
   "licence": "IJG AND BSD-3-Clause AND Zlib",
   "link": "https://libjpeg-turbo.org",
   "reference": "libjpeg-turbo project",
   "package": "libjpeg62-turbo-dev",
   "licence_files": [
    "libjpeg62-turbo-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libjpeg62-turbo-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "giflib",
   "kind": "library",
   "version": "",
   "licence": "MIT",
   "link": "https://giflib.sourceforge.net",
   "reference": "giflib project",
   "package": "libgif-dev",
   "licence_files": [
    "libgif-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libgif-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "libwebp",
   "kind": "library",
   "version": "",
   "licence": "BSD-3-Clause",
   "link": "https://chromium.googlesource.com/webm/libwebp",
   "reference": "Google",
   "package": "libwebp-dev",
   "licence_files": [
    "libwebp-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libwebp-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "libtiff",
   "kind": "library",
   "version": "",
   "licence": "libtiff",
   "link": "https://libtiff.gitlab.io/libtiff/",
   "reference": "libtiff project",
   "package": "libtiff-dev",
   "licence_files": [
    "libtiff-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libtiff-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "stb",
   "kind": "library",
   "version": "",
   "licence": "MIT OR Unlicense",
   "link": "https://github.com/nothings/stb",
   "reference": "Sean Barrett",
   "package": "libstb-dev",
   "licence_files": [
    "libstb-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libstb-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "SQLite",
   "kind": "library",
   "version": "",
   "licence": "blessing",
   "link": "https://sqlite.org",
   "reference": "SQLite project",
   "package": "libsqlite3-dev",
   "licence_files": [
    "libsqlite3-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libsqlite3-dev",
   "licence_label": "Public domain",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "libcurl",
   "kind": "library",
   "version": "",
   "licence": "curl",
   "link": "https://curl.se",
   "reference": "curl project",
   "package": "libcurl4-openssl-dev",
   "licence_files": [
    "libcurl4-openssl-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libcurl4-openssl-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "OpenSSL",
   "kind": "library",
   "version": "",
   "licence": "Apache-2.0",
   "link": "https://www.openssl.org",
   "reference": "OpenSSL project",
   "package": "libssl-dev",
   "licence_files": [
    "libssl-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libssl-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "uchardet",
   "kind": "library",
   "version": "",
   "licence": "MPL-1.1 OR GPL-2.0-or-later OR LGPL-2.1-or-later",
   "link": "https://www.freedesktop.org/wiki/Software/uchardet/",
   "reference": "freedesktop.org",
   "package": "libuchardet-dev",
   "licence_files": [
    "libuchardet-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libuchardet-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "PCRE2",
   "kind": "library",
   "version": "",
   "licence": "BSD-3-Clause WITH PCRE2-exception",
   "link": "https://www.pcre.org",
   "reference": "PCRE2 project",
   "package": "libpcre2-dev",
   "licence_files": [
    "libpcre2-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libpcre2-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "sdbus-c++",
   "kind": "library",
   "version": "",
   "licence": "LGPL-2.1-or-later",
   "link": "https://github.com/Kistler-Group/sdbus-cpp",
   "reference": "Kistler Group",
   "package": "libsdbus-c++-dev",
   "licence_files": [
    "libsdbus-c++-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libsdbus-c++-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "libsecret",
   "kind": "library",
   "version": "",
   "licence": "LGPL-2.1-or-later",
   "link": "https://gitlab.gnome.org/GNOME/libsecret",
   "reference": "GNOME project",
   "package": "libsecret-1-dev",
   "licence_files": [
    "libsecret-1-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libsecret-1-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "{fmt}",
   "kind": "library",
   "version": "",
   "licence": "MIT",
   "link": "https://fmt.dev",
   "reference": "Victor Zverovich",
   "package": "libfmt-dev",
   "licence_files": [
    "libfmt-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libfmt-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "SentencePiece",
   "kind": "library",
   "version": "",
   "licence": "Apache-2.0",
   "link": "https://github.com/google/sentencepiece",
   "reference": "Google",
   "package": "libsentencepiece-dev",
   "licence_files": [
    "libsentencepiece-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libsentencepiece-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "marisa-trie",
   "kind": "library",
   "version": "",
   "licence": "BSD-2-Clause OR LGPL-2.1-or-later",
   "link": "https://github.com/s-yata/marisa-trie",
   "reference": "Susumu Yata",
   "package": "libmarisa-dev",
   "licence_files": [
    "libmarisa-dev/copyright"
   ],
   "availability": "shipped",
   "source": "debian:libmarisa-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "OpenCV DNN",
   "kind": "library",
   "version": "",
   "licence": "Apache-2.0",
   "link": "https://opencv.org",
   "reference": "OpenCV project",
   "package": "libopencv-dnn-dev",
   "licence_files": [
    "libopencv-dnn-dev/copyright"
   ],
   "availability": "optional",
   "source": "debian:libopencv-dnn-dev",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "A shared library of the system, counted with the system's packages."
   }
  },
  {
   "name": "Noto fonts",
   "kind": "font",
   "version": "",
   "licence": "OFL-1.1",
   "link": "https://notofonts.github.io",
   "reference": "Google",
   "package": "fonts-noto-core",
   "licence_files": [
    "fonts-noto-core/copyright"
   ],
   "availability": "shipped",
   "source": "debian:fonts-noto-core",
   "name_ar": "خطوط نوتو",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "DejaVu fonts",
   "kind": "font",
   "version": "",
   "licence": "Bitstream-Vera",
   "link": "https://dejavu-fonts.github.io",
   "reference": "DejaVu fonts project",
   "package": "fonts-dejavu-core",
   "licence_files": [
    "fonts-dejavu-core/copyright"
   ],
   "availability": "shipped",
   "source": "debian:fonts-dejavu-core",
   "licence_label": "Bitstream Vera licence",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "Inter",
   "kind": "font",
   "version": "",
   "licence": "OFL-1.1",
   "link": "https://rsms.me/inter/",
   "reference": "Rasmus Andersson",
   "package": "fonts-inter",
   "licence_files": [
    "fonts-inter/copyright"
   ],
   "availability": "shipped",
   "source": "debian:fonts-inter",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "JetBrains Mono",
   "kind": "font",
   "version": "",
   "licence": "OFL-1.1",
   "link": "https://www.jetbrains.com/lp/mono/",
   "reference": "JetBrains",
   "package": "fonts-jetbrains-mono",
   "licence_files": [
    "fonts-jetbrains-mono/copyright"
   ],
   "availability": "shipped",
   "source": "debian:fonts-jetbrains-mono",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "Amiri",
   "kind": "font",
   "version": "",
   "licence": "OFL-1.1",
   "link": "https://www.amirifont.org",
   "reference": "Khaled Hosny",
   "package": "fonts-hosny-amiri",
   "licence_files": [
    "fonts-hosny-amiri/copyright"
   ],
   "availability": "shipped",
   "source": "debian:fonts-hosny-amiri",
   "name_ar": "الأميري",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "STIX fonts",
   "kind": "font",
   "version": "",
   "licence": "OFL-1.1",
   "link": "https://www.stixfonts.org",
   "reference": "STI Pub Companies",
   "package": "fonts-stix",
   "licence_files": [
    "fonts-stix/copyright"
   ],
   "availability": "shipped",
   "source": "debian:fonts-stix",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "Latin Modern fonts",
   "kind": "font",
   "version": "",
   "licence": "LicenseRef-GUST-Font-License",
   "link": "https://www.gust.org.pl/projects/e-foundry/latin-modern",
   "reference": "GUST e-foundry",
   "package": "fonts-lmodern",
   "licence_files": [
    "fonts-lmodern/copyright"
   ],
   "availability": "shipped",
   "source": "debian:fonts-lmodern",
   "licence_label": "GUST Font License",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "Liberation fonts",
   "kind": "font",
   "version": "",
   "licence": "OFL-1.1",
   "link": "https://github.com/liberationfonts/liberation-fonts",
   "reference": "Liberation fonts project",
   "package": "fonts-liberation2",
   "licence_files": [
    "fonts-liberation2/copyright"
   ],
   "availability": "shipped",
   "source": "debian:fonts-liberation2",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "Carlito",
   "kind": "font",
   "version": "",
   "licence": "OFL-1.1",
   "link": "https://github.com/googlefonts/carlito",
   "reference": "tyPoland",
   "package": "fonts-crosextra-carlito",
   "licence_files": [
    "fonts-crosextra-carlito/copyright"
   ],
   "availability": "shipped",
   "source": "debian:fonts-crosextra-carlito",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "Caladea",
   "kind": "font",
   "version": "",
   "licence": "Apache-2.0",
   "link": "https://github.com/huertatipografica/Caladea",
   "reference": "Huerta Tipográfica",
   "package": "fonts-crosextra-caladea",
   "licence_files": [
    "fonts-crosextra-caladea/copyright"
   ],
   "availability": "shipped",
   "source": "debian:fonts-crosextra-caladea",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "CUPS client",
   "kind": "runtime",
   "version": "",
   "licence": "Apache-2.0 WITH LLVM-exception",
   "link": "https://openprinting.github.io/cups/",
   "reference": "OpenPrinting",
   "package": "cups-client",
   "licence_files": [
    "cups-client/copyright"
   ],
   "availability": "shipped",
   "source": "debian:cups-client",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "xclip",
   "kind": "runtime",
   "version": "",
   "licence": "GPL-2.0-or-later",
   "link": "https://github.com/astrand/xclip",
   "reference": "xclip project",
   "package": "xclip",
   "licence_files": [
    "xclip/copyright"
   ],
   "availability": "shipped",
   "source": "debian:xclip",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "xdg-desktop-portal",
   "kind": "runtime",
   "version": "",
   "licence": "LGPL-2.1-or-later",
   "link": "https://flatpak.github.io/xdg-desktop-portal/",
   "reference": "freedesktop.org",
   "package": "xdg-desktop-portal",
   "licence_files": [
    "xdg-desktop-portal/copyright"
   ],
   "availability": "shipped",
   "source": "debian:xdg-desktop-portal",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own."
   }
  },
  {
   "name": "LibreOffice Writer",
   "kind": "runtime",
   "version": "",
   "licence": "MPL-2.0",
   "link": "https://www.libreoffice.org",
   "reference": "The Document Foundation",
   "package": "libreoffice-writer-nogui",
   "licence_files": [
    "libreoffice-writer-nogui/copyright"
   ],
   "availability": "not-shipped",
   "source": "debian:libreoffice-writer-nogui",
   "unknown_reasons": {
    "release_date": "Debian packages carry no release date of their own.",
    "size_bytes": "Used by the tests only; never shipped."
   }
  }
 ]
})json";
    // Hands back a pointer and a length, not a copy of the text; the literal has static storage,
    // so the view stays valid after the return. The same text serves two readers, the typed
    // catalogue and the generic document, which is why rows may hold members the Component record
    // lacks, such as "source" and "sources". Keys in "unknown_reasons" are member names: the
    // Outfit row leaves "release_date" empty and explains it under that same key. A row can also
    // be kept out of the table by its "availability", as "not-shipped" does for LibreOffice
    // Writer, and still be among the components that "Copy all" writes.
    return kText;
}

// Texts by key that replace whatever the load found for the key; none so far, since every
// third-party licence comes from the installed package.
std::string_view builtin_licence_texts_text() { return "{}"; }

// These documents reach the load as its `documents` argument, for texts no installed package
// provides. The Outfit row shows the path: it has no "package", its "licence_files" lists
// "Outfit-OFL.txt", and the entry below carries exactly that key. The two strings must stay
// identical, case included, or the row's licence has no text to show. Another embedded face needs
// its own pair of start and end symbols, an entry here, and a row that lists the entry's key. The
// overriding texts are applied after these, so a key added there would replace the text given
// here; the empty object replaces none.
std::span<const LicenceDocument> builtin_licence_documents()
{
    // The table is static because the returned span only points at it; an automatic array would be
    // gone once the function returned. It is const and not constexpr because the length is the
    // distance between two linker symbols, which the compiler does not know. The length is passed
    // explicitly since a string_view made from the start pointer alone would search for a zero
    // byte, and embedded text need not end in one. The subtraction gives a signed value, hence the
    // cast: equal addresses give an empty text, while an end below the start would turn into an
    // enormous length.
    static const LicenceDocument kDocuments[] = {
        {"Outfit-OFL.txt", std::string_view(calvera_outfit_licence_start,
                                            static_cast<std::size_t>(calvera_outfit_licence_end - calvera_outfit_licence_start))},
    };
    // The array converts to a span that takes its count from the array type, now 1, so an added
    // entry is passed on without a number to update. The entries themselves are views as well: the
    // key points at a string literal and the text at the embedded bytes, and both last for the
    // whole run. Repeated calls return a span over the same table.
    return kDocuments;
}

}
