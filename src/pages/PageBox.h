#pragma once
// What a page the program shows may load. A saved page shows as a browser shows a local page
// (pictures, styles, fonts, frames and media from its own folder and from the folder a browser
// saves beside it, "<name>_files"; pictures, styles and fonts it names on the web), and reaches
// no other file and nothing else on the web. A page on the web loads what the web allows it.

#include <QString>
#include <QUrl>

namespace webpages {

// What a request of a shown page fetches.
enum class Fetched {
    Page,     // the page itself, in the view's own frame
    Frame,    // a frame or inline frame
    Picture,
    Style,
    Font,
    Media,    // sound and video
    Other,    // anything else: scripts, requests a script makes, pings, prefetches, objects
};

struct PageRequest {
    QUrl shownBy;   // the top-level page that asks (for the page itself: the page asking to go there)
    QUrl target;
    Fetched kind = Fetched::Other;
    // A page that goes elsewhere by itself (a refresh, a redirect), not by the user's click
    // or the program's own navigation.
    bool byThePage = false;
};

bool mayLoad(const PageRequest& request);

// Whether `file` lies in the box of the saved page `page`: a file directly in the page's folder
// (a subfolder's listing is not), or anything in "<name>_files" beside it. Links are followed,
// so no link leads out of the box.
bool inPageBox(const QString& page, const QString& file);

}  // namespace webpages
