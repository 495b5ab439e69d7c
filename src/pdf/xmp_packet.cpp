// The XMP metadata packet of a finished PDF. Kept apart from the qpdf pass, which builds as C++17
// for qpdf's headers, so the text goes through the shared XML escaping.

#include "pdf/qpdf_pass.h"

#include "xml/xml_write.h"

namespace calvera::pdf {

std::string xmp_packet(const PdfFinish& f)
{
    std::string x = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                    "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">";
    x += "<pdf:Producer>" + xml::xml_escape(f.producer) + "</pdf:Producer>";
    x += "<xmp:CreatorTool>" + xml::xml_escape(f.producer) + "</xmp:CreatorTool>";
    if (!f.title.empty())
        x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xml::xml_escape(f.title) + "</rdf:li></rdf:Alt></dc:title>";
    if (!f.author.empty())
        x += "<dc:creator><rdf:Seq><rdf:li>" + xml::xml_escape(f.author) + "</rdf:li></rdf:Seq></dc:creator>";
    if (!f.language.empty())
        x += "<dc:language><rdf:Bag><rdf:li>" + xml::xml_escape(f.language) + "</rdf:li></rdf:Bag></dc:language>";
    x += "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return x;
}

}
