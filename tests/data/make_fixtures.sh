#!/bin/sh
# Regenerates the DOCX fixtures that another word processor writes from the HTML sources beside
# this script. LibreOffice's output changes between releases, so the tests check meaning (text,
# paragraphs, styles, tables), never bytes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for html in "$here"/lo_*.html "$here"/sample.html; do
    # A private profile keeps a running LibreOffice and the user's settings out of the conversion.
    soffice -env:UserInstallation="file://$profile" --headless \
        --convert-to 'docx:MS Word 2007 XML' --outdir "$here" "$html" >/dev/null
done
