"""A small web site on 127.0.0.1 that plays the web directories.

Every path ending in "/submit.html" is a submission form whose fields carry
the names the form filler looks for. The page's own script posts the fields'
current values back to the site every 100 ms, so the test can read what the
filler wrote without reaching into the browser, and tells where its "Send"
button is, so that the test can click it. Each served page carries a load
number; a report belongs to the load that sent it, so a page that was opened
earlier can never answer for a later visit. Sending a form posts it to
"/<site>/sent", which the site counts.

The site's front page offers a search, as directory scripts do: a GET form
with one box that sends "q" to "/search", whose results link to the address
of every form sent whose address or title holds the query (the listing).
"""

import html
import json
import threading
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# Field names on every form, and the profile field the filler puts into each.
FORM_FIELDS = {
    "title": "Title",
    "url": "Url",
    "description": "Description",
    "keywords": "Keywords",
    "email": "OwnerEmail",
    "your_name": "OwnerName",
    "reciprocal_url": "ReciprocalUrl",
    "password": "Password",
}
MULTI_LINE = {"description", "keywords"}
# The field that hides what it holds: the filler writes the profile's password
# into it only on the site of the directory made current last.
PASSWORD_FIELD = "password"
# The options of the single-choice category list on every form; the report
# gives the text of the option that ends up selected.
CATEGORY_LIST = "category"
CATEGORY_OPTIONS = ["Arts", "Business", "Business Services", "Travel"]

_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Submit to {site}</title></head>
<body>
<h1>Submit your site to {site}</h1>
<form method="post" action="/{site}/sent">
{fields}
<p><button id="send" type="submit">Send</button></p>
</form>
<script>
(function () {{
  var load = {load};
  function report() {{
    var values = {{}};
    document.querySelectorAll("input, textarea, select").forEach(function (e) {{
      values[e.name] = e.tagName === "SELECT" ? e.options[e.selectedIndex].text : e.value;
    }});
    fetch("/report/{site}?load=" + load, {{method: "POST", body: JSON.stringify(values)}})
      .catch(function () {{}});
  }}
  document.getElementById("send").scrollIntoView({{block: "center"}});
  function place() {{
    var r = document.getElementById("send").getBoundingClientRect();
    fetch("/place/{site}?load=" + load, {{method: "POST",
      body: JSON.stringify({{x: r.x, y: r.y, width: r.width, height: r.height}})}})
      .catch(function () {{}});
  }}
  report();
  place();
  setInterval(function () {{ report(); place(); }}, 100);
}})();
</script>
</body></html>
"""

_FRONT_PAGE = b"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Directories</title></head>
<body>
<form action="/search" method="get" id="search-form">
<input type="text" name="q" size="30"> <input type="submit" value="Search">
</form>
</body></html>
"""


def _results_page(query, listings):
    links = "".join(f'<li><a href="{html.escape(url)}">{html.escape(title)}</a></li>'
                    for url, title in listings)
    return (f'<!DOCTYPE html><html><head><meta charset="utf-8"><title>Search</title></head>'
            f'<body><p>Results for {html.escape(query)}</p><ul>{links}</ul></body></html>')


def _form_fields():
    rows = []
    for name in FORM_FIELDS:
        if name in MULTI_LINE:
            rows.append(f'<p>{name}<br><textarea name="{name}">before</textarea></p>')
        else:
            kind = "password" if name == PASSWORD_FIELD else "text"
            rows.append(f'<p>{name}<br><input type="{kind}" name="{name}" value="before"></p>')
    options = "".join(f"<option>{html.escape(o)}</option>" for o in CATEGORY_OPTIONS)
    rows.append(f'<p>{CATEGORY_LIST}<br><select name="{CATEGORY_LIST}">{options}</select></p>')
    return "\n".join(rows)


class FormSite:
    """Serves the forms on a free port of 127.0.0.1 from a thread."""

    def __init__(self):
        self._lock = threading.Condition()
        self._loads = 0  # load numbers handed out so far
        self._visits = []  # (load number, site) in the order the pages were served
        self._reports = {}  # site -> (load number, values) of its latest load's report
        self._places = {}  # site -> (load number, box) of its latest load's "Send" button
        self.sent = []  # sites whose form was sent, in order
        self.listings = []  # (address, title) of each form sent, which the search finds
        self.searches = []  # the queries the search was asked
        self.unexpected = []  # requests for anything but forms, reports and the icon
        site = self

        class Handler(BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def answer(self, body):
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Cache-Control", "no-store")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                path, _, query = self.path.partition("?")
                parts = path.strip("/").split("/")
                if path == "/":
                    self.answer(_FRONT_PAGE)
                    return
                if path == "/search":
                    asked = urllib.parse.parse_qs(query).get("q", [""])[0]
                    with site._lock:
                        site.searches.append(asked)
                        found = [(url, title) for url, title in site.listings
                                 if asked and (asked in url or asked in title)]
                    self.answer(_results_page(asked, found).encode())
                    return
                if len(parts) == 2 and parts[1] == "submit.html":
                    body = site._serve_form(parts[0]).encode()
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html; charset=utf-8")
                    self.send_header("Cache-Control", "no-store")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                    return
                if path != "/favicon.ico":
                    with site._lock:
                        site.unexpected.append("GET " + self.path)
                self.send_error(404)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                body = self.rfile.read(length)
                path, _, query = self.path.partition("?")
                parts = path.strip("/").split("/")
                if len(parts) == 2 and parts[0] == "report" and query.startswith("load="):
                    site._store_report(parts[1], int(query[5:]), json.loads(body))
                    self.send_response(204)
                    self.end_headers()
                    return
                if len(parts) == 2 and parts[0] == "place" and query.startswith("load="):
                    with site._lock:
                        site._places[parts[1]] = (int(query[5:]), json.loads(body))
                    self.send_response(204)
                    self.end_headers()
                    return
                if len(parts) == 2 and parts[1] == "sent":
                    fields = urllib.parse.parse_qs(body.decode(errors="replace"))
                    with site._lock:
                        site.sent.append(parts[0])
                        site.listings.append((fields.get("url", [""])[0],
                                              fields.get("title", [""])[0]))
                    page = b"<!DOCTYPE html><title>Sent</title><p>Thank you."
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html; charset=utf-8")
                    self.send_header("Content-Length", str(len(page)))
                    self.end_headers()
                    self.wfile.write(page)
                    return
                with site._lock:
                    site.unexpected.append("POST " + self.path)
                self.send_error(404)

        self._server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    @property
    def port(self):
        return self._server.server_address[1]

    def address(self, site):
        return f"http://127.0.0.1:{self.port}/{site}/submit.html"

    def close(self):
        self._server.shutdown()
        self._server.server_close()
        self._thread.join(timeout=5)

    def loads_so_far(self):
        with self._lock:
            return self._loads

    def visits_since(self, load):
        """Sites served after load number `load`, in order."""
        with self._lock:
            return [s for n, s in self._visits if n > load]

    def latest_values(self, site, after_load):
        """Field values last reported by a load of `site` numbered above
        `after_load`, or None when no such load has reported yet."""
        with self._lock:
            report = self._reports.get(site)
            if report is None or report[0] <= after_load:
                return None
            return dict(report[1])

    def send_button(self, site, after_load):
        """The box of the "Send" button of a load of `site` numbered above
        `after_load` (x, y, width, height in the page), or None."""
        with self._lock:
            place = self._places.get(site)
            if place is None or place[0] <= after_load:
                return None
            return dict(place[1])

    def _serve_form(self, site):
        with self._lock:
            self._loads += 1
            load = self._loads
            self._visits.append((load, site))
            self._lock.notify_all()
        return _PAGE.format(site=html.escape(site), fields=_form_fields(), load=load)

    def _store_report(self, site, load, values):
        with self._lock:
            current = self._reports.get(site)
            if current is None or current[0] <= load:
                self._reports[site] = (load, values)
            self._lock.notify_all()
