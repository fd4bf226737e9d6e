// The report page's script: builds the table of files from the data the page carries, sorts and
// filters it, and draws a file's cell when its row is opened. It reads two JSON blocks of the
// page: the drawing style (element colours and sphere radii, views, marker styles), written by
// the same code that draws the static SVG, and the list of files.
(function () {
  'use strict';
  const SVG_NS = 'http://www.w3.org/2000/svg';
  const style = JSON.parse(document.getElementById('lf-style').textContent);
  const files = JSON.parse(document.getElementById('lf-files').textContent);
  // The header is a table of its own; the rows stand in tables of kChunk rows each, with the
  // same columns, which the browser lays out and paints only when they come near the screen
  // (content-visibility), so that a report of ten thousand files opens at once.
  const head = document.getElementById('lf-head');
  const body = document.getElementById('lf-body');
  const kChunk = 100;
  const kRowHeight = 30;      // px, for the room of chunks not yet laid out
  const kDetailHeight = 580;  // px, a drawing's row
  const outcomeFilter = document.getElementById('lf-outcome');
  const categoryFilter = document.getElementById('lf-category');
  const shown = document.getElementById('lf-shown');

  // --- text --------------------------------------------------------------------------------

  function escapeHtml(text) {
    return String(text).replace(/[&<>"']/g, (c) => ({
      '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;'
    })[c]);
  }

  function checkText(file) {
    if (file.c === null) return '';
    return file.c.length === 0 ? 'agrees' : file.c.join(', ');
  }

  function counted(n, one, many) {
    return n + ' ' + (n === 1 ? one : many);
  }

  // --- the table ---------------------------------------------------------------------------

  const columns = [
    { key: 'p', text: true, value: (f) => f.p },
    { key: 'o', text: true, value: (f) => f.o },
    { key: 'n', text: false, value: (f) => f.n },
    { key: 'k', text: false, value: (f) => f.k },
    { key: 'c', text: true, value: checkText },
    { key: 'f', text: true, value: (f) => f.f },
    { key: 'e', text: true, value: (f) => f.e },
  ];

  function rowHtml(file, i) {
    const number = (v) => (v === null ? '' : String(v));
    const open = file.x === 1;
    return '<tr id="lf-r' + i + '" data-i="' + i + '" class="lf-file' + (open ? ' lf-differs' : '') + '">' +
      '<td class="lf-path"><button type="button" class="lf-open" aria-expanded="' + open +
      '" aria-controls="lf-d' + i + '" aria-label="drawing of ' + escapeHtml(file.p) + '">' +
      '</button> ' + escapeHtml(file.p) + '</td>' +
      '<td>' + escapeHtml(file.o) + '</td>' +
      '<td class="lf-number">' + number(file.n) + '</td>' +
      '<td class="lf-number">' + number(file.k) + '</td>' +
      '<td>' + escapeHtml(checkText(file)) + '</td>' +
      '<td>' + escapeHtml(file.f) + '</td>' +
      '<td class="lf-evidence">' + escapeHtml(file.e) + '</td></tr>';
  }

  const rows = [];         // the file's row, by file index
  const details = [];      // the file's drawing row once made, by file index
  let order = files.map((_, i) => i);

  const chunks = [];  // each chunk's <tbody>

  function buildTable() {
    const html = [];
    for (let start = 0; start < files.length; start += kChunk) {
      html.push('<div class="lf-chunk"><table class="lf-columns"><tbody>');
      for (let i = start; i < Math.min(files.length, start + kChunk); ++i)
        html.push(rowHtml(files[i], i));
      html.push('</tbody></table></div>');
    }
    body.innerHTML = html.join('');
    for (const chunk of body.children) chunks.push(chunk.querySelector('tbody'));
    for (const chunk of chunks) for (const row of chunk.rows) rows.push(row);
    for (let i = 0; i < files.length; ++i) if (files[i].x === 1) openRow(i, false);
    estimateRoom();
  }

  // The room each chunk takes before it is first laid out (after that the browser keeps the
  // size it found).
  function estimateRoom() {
    for (const chunk of chunks) {
      let height = 0;
      for (const row of chunk.rows)
        if (!row.hidden) height += row.classList.contains('lf-detail') ? kDetailHeight : kRowHeight;
      chunk.parentNode.parentNode.style.containIntrinsicSize = 'auto ' + height + 'px';
    }
  }

  function detailRow(i) {
    if (details[i]) return details[i];
    const row = document.createElement('tr');
    row.id = 'lf-d' + i;
    row.className = 'lf-detail';
    const cell = row.insertCell();
    cell.colSpan = columns.length;
    const slot = document.createElement('div');
    slot.className = 'lf-slot';
    slot.dataset.i = String(i);
    cell.appendChild(slot);
    rows[i].after(row);
    details[i] = row;
    return row;
  }

  // Drawings are made when their row comes into view, so that rows opened at load cost
  // nothing until they are looked at.
  const drawWhenSeen = 'IntersectionObserver' in window ? new IntersectionObserver((entries) => {
    for (const entry of entries) {
      if (!entry.isIntersecting) continue;
      drawWhenSeen.unobserve(entry.target);
      drawSlot(entry.target);
    }
  }, { rootMargin: '200px' }) : null;

  function drawSlot(slot) {
    if (slot.dataset.drawn) return;
    slot.dataset.drawn = '1';
    const file = files[Number(slot.dataset.i)];
    if (file.g) new CellView(slot, file);
    else slot.textContent = 'No drawing: the conversion built no cell atoms and the full ' +
      'reading gives none.';
  }

  function openRow(i, drawNow) {
    const row = detailRow(i);
    row.hidden = rows[i].hidden;
    rows[i].querySelector('.lf-open').setAttribute('aria-expanded', 'true');
    const slot = row.querySelector('.lf-slot');
    if (drawNow || !drawWhenSeen) drawSlot(slot);
    else drawWhenSeen.observe(slot);
  }

  function closeRow(i) {
    if (details[i]) details[i].hidden = true;
    rows[i].querySelector('.lf-open').setAttribute('aria-expanded', 'false');
  }

  function isOpen(i) {
    return rows[i].querySelector('.lf-open').getAttribute('aria-expanded') === 'true';
  }

  body.addEventListener('click', (event) => {
    const button = event.target.closest('.lf-open');
    if (!button) return;
    const i = Number(button.closest('tr').dataset.i);
    if (isOpen(i)) closeRow(i);
    else openRow(i, true);
  });

  // --- sorting -----------------------------------------------------------------------------

  // Texts in the order of their characters' codes, as the summaries order paths.
  const compareTexts = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
  let sortedBy = -1;
  let ascending = true;

  function compareBy(column) {
    const values = files.map(column.value);
    if (column.text) return (x, y) => compareTexts(values[x], values[y]) || x - y;
    // Files without the number (not converted) come last either way.
    return (x, y) => {
      const a = values[x], b = values[y];
      if (a === null || b === null) return (a === null) - (b === null) || x - y;
      return (ascending ? a - b : b - a) || x - y;
    };
  }

  function sortBy(index) {
    ascending = sortedBy === index ? !ascending : true;
    sortedBy = index;
    const column = columns[index];
    const compare = compareBy(column);
    order = files.map((_, i) => i).sort(compare);
    if (column.text && !ascending) order.reverse();
    const headers = head.tHead.rows[0].cells;
    for (let c = 0; c < headers.length; ++c)
      headers[c].setAttribute('aria-sort', c !== index ? 'none' :
                              ascending ? 'ascending' : 'descending');
    order.forEach((i, k) => {
      const chunk = chunks[Math.floor(k / kChunk)];
      chunk.appendChild(rows[i]);
      if (details[i]) chunk.appendChild(details[i]);
    });
    estimateRoom();
  }

  head.tHead.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (button) sortBy(Number(button.dataset.column));
  });

  // --- filtering ---------------------------------------------------------------------------

  function matchesCategory(file, wanted) {
    if (wanted === '') return true;
    if (wanted === 'not-checked') return file.c === null;
    if (wanted === 'agrees') return file.c !== null && file.c.length === 0;
    if (wanted === 'differs') return file.c !== null && file.c.length > 0;
    return file.c !== null && file.c.indexOf(wanted) >= 0;
  }

  function applyFilters() {
    const outcome = outcomeFilter.value;
    const category = categoryFilter.value;
    let count = 0;
    for (let i = 0; i < files.length; ++i) {
      const visible = (outcome === '' || files[i].o === outcome) &&
        matchesCategory(files[i], category);
      rows[i].hidden = !visible;
      if (details[i]) details[i].hidden = !visible || !isOpen(i);
      if (visible) ++count;
    }
    shown.textContent = count + ' of ' + counted(files.length, 'file', 'files') + ' shown';
  }

  outcomeFilter.addEventListener('change', applyFilters);
  categoryFilter.addEventListener('change', applyFilters);

  // --- geometry ----------------------------------------------------------------------------

  const dot = (u, v) => u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  const cross = (u, v) => [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                           u[0] * v[1] - u[1] * v[0]];
  const scaled = (u, s) => [u[0] * s, u[1] * s, u[2] * s];
  const minus = (u, v) => [u[0] - v[0], u[1] - v[1], u[2] - v[2]];
  const plus = (u, v) => [u[0] + v[0], u[1] + v[1], u[2] + v[2]];

  function unit(u) {
    const length = Math.sqrt(dot(u, u));
    return length > 1e-12 && isFinite(length) ? scaled(u, 1 / length) : null;
  }

  // The frame of a view along `axis`, with `across` (made perpendicular) to the right: rows
  // are the screen's x (right), y (up) and z (towards the viewer).
  function frameAlong(axis, across) {
    const z = unit(axis);
    const x = z && unit(minus(across, scaled(z, dot(across, z))));
    if (!z || !x) return [[1, 0, 0], [0, 1, 0], [0, 0, 1]];
    return [x, cross(z, x), z];
  }

  function times(m, n) {
    return m.map((row) => [0, 1, 2].map((c) => row[0] * n[0][c] + row[1] * n[1][c] +
                                                row[2] * n[2][c]));
  }

  // Turning the picture by `yaw` about the screen's y axis and `pitch` about its x axis.
  function turned(frame, yaw, pitch) {
    const cy = Math.cos(yaw), sy = Math.sin(yaw), cp = Math.cos(pitch), sp = Math.sin(pitch);
    const aboutY = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]];
    const aboutX = [[1, 0, 0], [0, cp, -sp], [0, sp, cp]];
    return times(aboutX, times(aboutY, frame));
  }

  function viewFrame(view, cell) {
    const [a, b, c] = cell;
    if (view === 'a') return frameAlong(a, b);
    if (view === 'b') return frameAlong(b, c);
    if (view === 'c') return frameAlong(c, a);
    const degrees = Math.PI / 180;
    return turned(frameAlong(a, b), style.yaw * degrees, style.pitch * degrees);
  }

  // --- the drawing -------------------------------------------------------------------------

  const kinds = style.elements;  // [symbol, sphere radius in bohr, gradient stops by depth band]

  function gradientId(kind, band) {
    return 'lf-s' + kind + '-' + band;
  }

  function gradientsFor(kindsUsed) {
    let html = '';
    for (const kind of kindsUsed) {
      for (let band = 0; band < style.bands; ++band) {
        const [highlight, body, rim] = kinds[kind][2][band];
        html += '<radialGradient id="' + gradientId(kind, band) +
          '" cx="0.35" cy="0.35" r="0.7"><stop offset="0" stop-color="' + highlight +
          '"/><stop offset="0.45" stop-color="' + body + '"/><stop offset="1" stop-color="' +
          rim + '"/></radialGradient>';
      }
    }
    return html;
  }

  // The depth band (0 back to bands - 1 front) of a point `depth` bohr towards the viewer.
  function depthBand(depth, radius) {
    const part = (depth + radius) / (2 * radius) * style.bands;
    if (!(part >= 0)) return 0;
    return part >= style.bands ? style.bands - 1 : Math.floor(part);
  }

  const number = (v, digits) => (Math.round(v * 10 ** digits) / 10 ** digits).toString();

  class CellView {
    constructor(slot, file) {
      const g = file.g;
      this.file = file;
      this.cell = [g.v.slice(0, 3), g.v.slice(3, 6), g.v.slice(6, 9)];
      this.symbols = g.y;
      this.atoms = this.placed(g.a, g.l || []);
      this.reading = this.placed(g.r || [], g.rl || []);
      this.missing = new Set(g.m || []);
      this.excess = new Set(g.x || []);
      this.otherElement = new Set(g.d || []);
      this.frame = viewFrame('perspective', this.cell);
      this.perspective = true;
      this.fit();
      this.build(slot);
      this.draw();
    }

    // Atoms with their Cartesian positions; those that cannot be placed are left out.
    placed(flat, labels) {
      const atoms = [];
      for (let k = 0; k + 4 < flat.length; k += 5) {
        const f = [flat[k + 1], flat[k + 2], flat[k + 3]];
        if (!f.every((v) => typeof v === 'number' && isFinite(v))) continue;
        const [a, b, c] = this.cell;
        const cart = plus(plus(scaled(a, f[0]), scaled(b, f[1])), scaled(c, f[2]));
        const site = flat[k + 4];
        atoms.push({ index: k / 5, symbol: flat[k], frac: f, cart: cart, site: site,
                     label: labels[site - 1] || '' });
      }
      return atoms;
    }

    // The scale that keeps every corner and atom inside the picture whichever way it is turned.
    fit() {
      const [a, b, c] = this.cell;
      this.centre = scaled(plus(plus(a, b), c), 0.5);
      const points = [];
      for (let i = 0; i < 8; ++i)
        points.push(plus(plus(scaled(a, i & 1), scaled(b, (i >> 1) & 1)), scaled(c, (i >> 2) & 1)));
      for (const atom of this.atoms) points.push(atom.cart);
      for (const atom of this.reading) points.push(atom.cart);
      let radius = 0;
      for (const p of points) {
        const d = minus(p, this.centre);
        const r = Math.sqrt(dot(d, d));
        if (isFinite(r)) radius = Math.max(radius, r);
      }
      this.radius = radius > 0 ? radius : 1;
    }

    project(p) {
      const dx = p[0] - this.centre[0], dy = p[1] - this.centre[1], dz = p[2] - this.centre[2];
      const [right, up, out] = this.frame;
      const qx = right[0] * dx + right[1] * dy + right[2] * dz;
      const qy = up[0] * dx + up[1] * dy + up[2] * dz;
      const qz = out[0] * dx + out[1] * dy + out[2] * dz;
      const camera = style.camera * this.radius;
      const f = this.perspective ? camera / (camera - qz) : 1;
      const most = this.perspective ? camera / (camera - this.radius) : 1;
      const half = style.size / 2;
      const scale = (half - style.margin) / (this.radius * most);
      return { x: half + qx * f * scale, y: half - qy * f * scale, z: qz, size: f * scale };
    }

    build(slot) {
      const g = this.file.g;
      slot.classList.add('lf-view');
      const tools = document.createElement('div');
      tools.className = 'lf-tools';
      tools.setAttribute('role', 'group');
      tools.setAttribute('aria-label', 'view');
      for (const [view, text] of [['a', 'along a'], ['b', 'along b'], ['c', 'along c'],
                                  ['perspective', 'perspective']]) {
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = text;
        button.dataset.view = view;
        button.setAttribute('aria-pressed', String(view === 'perspective'));
        tools.appendChild(button);
      }
      tools.addEventListener('click', (event) => {
        const button = event.target.closest('button');
        if (!button) return;
        this.frame = viewFrame(button.dataset.view, this.cell);
        this.perspective = button.dataset.view === 'perspective';
        for (const b of tools.querySelectorAll('button'))
          b.setAttribute('aria-pressed', String(b === button));
        this.draw();
      });
      slot.appendChild(tools);

      const svg = document.createElementNS(SVG_NS, 'svg');
      const width = style.size + style.legendWidth;
      svg.setAttribute('viewBox', '0 0 ' + width + ' ' + style.size);
      svg.setAttribute('width', String(width));
      svg.setAttribute('height', String(style.size));
      svg.setAttribute('role', 'img');
      svg.setAttribute('tabindex', '0');
      svg.setAttribute('class', 'lf-cell');
      svg.setAttribute('aria-label', this.summary());
      const used = new Set(this.symbols.map((s) => s[1]));
      svg.innerHTML = '<title>' + escapeHtml('Cell of ' + this.file.p) + '</title><desc>' +
        escapeHtml(this.summary()) + '</desc><defs>' + gradientsFor(used) + '</defs>' +
        '<g class="lf-edges"></g><g class="lf-atoms"></g><g class="lf-reading"></g>' +
        '<g class="lf-marks"></g><g class="lf-labels"></g><g class="lf-focus"></g>' +
        this.legend();
      this.svg = svg;
      const help = document.createElement('p');
      help.className = 'lf-help';
      help.id = 'lf-help-' + slot.dataset.i;
      help.textContent = 'Drag to turn the cell; with the drawing focused, the arrow keys turn ' +
        'it and [ and ] step through the atoms.';
      svg.setAttribute('aria-describedby', help.id);
      slot.appendChild(svg);
      slot.appendChild(help);
      this.tip = document.createElement('div');
      this.tip.className = 'lf-tip';
      this.tip.setAttribute('role', 'tooltip');
      this.tip.hidden = true;
      slot.appendChild(this.tip);
      this.listen();
    }

    summary() {
      return this.file.g.s;
    }

    legend() {
      const x = style.size + 10;
      let y = 20;
      let html = '<g class="lf-legend" font-size="12" font-family="sans-serif">';
      const shownKinds = [];
      for (let s = 0; s < this.symbols.length; ++s)
        if (shownKinds.length < style.legendElements) shownKinds.push(s);
      for (const s of shownKinds) {
        const [symbol, kind] = this.symbols[s];
        html += '<circle cx="' + (x + 7) + '" cy="' + (y - 4) + '" r="6" fill="url(#' +
          gradientId(kind, style.bands - 1) + ')" stroke="#333" stroke-width="0.5"/>' +
          '<text x="' + (x + 18) + '" y="' + y + '">' + escapeHtml(symbol) + '</text>';
        y += 18;
      }
      if (this.symbols.length > shownKinds.length) {
        html += '<text x="' + x + '" y="' + y + '">and ' +
          (this.symbols.length - shownKinds.length) + ' more</text>';
        y += 18;
      }
      if (this.reading.length > 0) {
        y += 8;
        html += '<circle cx="' + (x + 7) + '" cy="' + (y - 4) + '" r="6" class="lf-read-atom"/>' +
          '<text x="' + (x + 18) + '" y="' + y + '">full reading</text>';
        y += 18;
        const marks = [['missing', 'missing (' + this.missing.size + ')'],
                       ['excess', 'in excess (' + this.excess.size + ')'],
                       ['element', 'other element (' + this.otherElement.size + ')']];
        for (const [kind, text] of marks) {
          html += this.mark(kind, x + 7, y - 4, 7 - style.markGap) + '<text x="' + (x + 18) +
            '" y="' + y + '">' +
            text + '</text>';
          y += 18;
        }
      }
      return html + '</g>';
    }

    // A difference mark of `kind` around (x, y), `r` the radius of the sphere it marks.
    mark(kind, x, y, r) {
      const s = r + style.markGap;
      const at = (v) => number(v, 2);
      if (kind === 'missing')
        return '<circle class="lf-mark-missing" cx="' + at(x) + '" cy="' + at(y) + '" r="' +
          at(s) + '" fill="none" stroke="' + style.missing +
          '" stroke-width="2" stroke-dasharray="4 3"/>';
      if (kind === 'excess')
        return '<path class="lf-mark-excess" d="M' + at(x - s) + ' ' + at(y - s) + 'L' +
          at(x + s) + ' ' + at(y + s) + 'M' + at(x - s) + ' ' + at(y + s) + 'L' + at(x + s) +
          ' ' + at(y - s) + '" fill="none" stroke="' + style.excess + '" stroke-width="2.5"/>';
      return '<rect class="lf-mark-element" x="' + at(x - s) + '" y="' + at(y - s) +
        '" width="' + at(2 * s) + '" height="' + at(2 * s) + '" fill="none" stroke="' +
        style.otherElement + '" stroke-width="2"/>';
    }

    draw() {
      const [a, b, c] = this.cell;
      const corner = (i) => plus(plus(scaled(a, i & 1), scaled(b, (i >> 1) & 1)),
                                 scaled(c, (i >> 2) & 1));
      const corners = [0, 1, 2, 3, 4, 5, 6, 7].map((i) => this.project(corner(i)));
      let edges = '';
      for (let i = 0; i < 8; ++i)
        for (const bit of [1, 2, 4]) {
          if (i & bit) continue;
          const p = corners[i], q = corners[i | bit];
          edges += '<line x1="' + number(p.x, 2) + '" y1="' + number(p.y, 2) + '" x2="' +
            number(q.x, 2) + '" y2="' + number(q.y, 2) + '" class="' +
            (i === 0 ? 'lf-axis-' + 'abc'[bit >> 1] : 'lf-edge') + '"/>';
        }
      this.svg.querySelector('.lf-edges').innerHTML = edges;
      let labels = '';
      for (const [bit, name] of [[1, 'a'], [2, 'b'], [4, 'c']]) {
        const p = this.project(scaled(corner(bit), style.axisLabelAt));
        labels += '<text x="' + number(p.x, 2) + '" y="' + number(p.y, 2) +
          '" class="lf-axis-label">' + name + '</text>';
      }
      this.svg.querySelector('.lf-labels').innerHTML = labels;

      this.spots = this.atoms.map((atom) => this.project(atom.cart));
      this.readingSpots = this.reading.map((atom) => this.project(atom.cart));
      this.placeSpheres();
      let reading = '';
      for (let i = 0; i < this.reading.length; ++i) {
        const atom = this.reading[i], spot = this.readingSpots[i];
        const kind = this.symbols[atom.symbol][1];
        reading += '<circle cx="' + number(spot.x, 2) + '" cy="' + number(spot.y, 2) + '" r="' +
          number(kinds[kind][1] * spot.size, 2) + '" class="lf-read-atom" data-k="r' + i + '"/>';
      }
      this.svg.querySelector('.lf-reading').innerHTML = reading;
      let marks = '';
      for (let i = 0; i < this.reading.length; ++i) {
        if (!this.missing.has(this.reading[i].index)) continue;
        const spot = this.readingSpots[i];
        marks += this.mark('missing', spot.x, spot.y,
                           kinds[this.symbols[this.reading[i].symbol][1]][1] * spot.size);
      }
      for (let i = 0; i < this.atoms.length; ++i) {
        const index = this.atoms[i].index, spot = this.spots[i];
        const r = kinds[this.symbols[this.atoms[i].symbol][1]][1] * spot.size;
        if (this.excess.has(index)) marks += this.mark('excess', spot.x, spot.y, r);
        if (this.otherElement.has(index)) marks += this.mark('element', spot.x, spot.y, r);
      }
      this.svg.querySelector('.lf-marks').innerHTML = marks;
      this.showFocus();
    }

    // The spheres back to front: the k-th circle, made once, draws the k-th farthest atom, so a
    // turn changes the circles' attributes and never the document's shape.
    placeSpheres() {
      const group = this.svg.querySelector('.lf-atoms');
      if (!this.circles) {
        group.innerHTML = '<circle/>'.repeat(this.atoms.length);
        this.circles = Array.from(group.children);
        this.fills = new Array(this.atoms.length);
      }
      const depths = new Float64Array(this.spots.length);
      for (let i = 0; i < depths.length; ++i) depths[i] = this.spots[i].z;
      const order = new Uint32Array(depths.length);
      for (let i = 0; i < order.length; ++i) order[i] = i;
      order.sort((x, y) => depths[x] - depths[y]);
      const at = (v) => String(Math.round(v * 100) / 100);
      for (let k = 0; k < order.length; ++k) {
        const i = order[k], spot = this.spots[i], circle = this.circles[k];
        const kind = this.symbols[this.atoms[i].symbol][1];
        const fill = 'url(#' + gradientId(kind, depthBand(spot.z, this.radius)) + ')';
        circle.setAttribute('cx', at(spot.x));
        circle.setAttribute('cy', at(spot.y));
        circle.setAttribute('r', at(kinds[kind][1] * spot.size));
        if (this.fills[k] !== fill) circle.setAttribute('fill', (this.fills[k] = fill));
        circle.setAttribute('data-k', 'a' + i);
      }
    }

    redrawSoon() {
      if (this.pending) return;
      this.pending = true;
      requestAnimationFrame(() => {
        this.pending = false;
        this.draw();
      });
    }

    turn(yaw, pitch) {
      this.frame = turned(this.frame, yaw, pitch);
      this.redrawSoon();
    }

    describe(key) {
      const reading = key[0] === 'r';
      const atom = (reading ? this.reading : this.atoms)[Number(key.slice(1))];
      if (!atom) return '';
      let text = this.symbols[atom.symbol][0] + ', site ' + atom.site +
        (atom.label ? ' (' + atom.label + ')' : '') + (reading ? ', full reading' : '') +
        '; fractional ' + atom.frac.map((v) => number(v, 5)).join(' ') + '; Cartesian ' +
        atom.cart.map((v) => number(v, 3)).join(' ') + ' bohr';
      if (reading && this.missing.has(atom.index)) text += '; missing in the conversion';
      if (!reading && this.excess.has(atom.index)) text += '; in excess';
      if (!reading && this.otherElement.has(atom.index))
        text += '; the full reading has another element here';
      return text;
    }

    // Names the atom of `key` beside the point (x, y) of the drawing's box (screen pixels); the
    // tip is placed within the drawing's row, which holds the tools above the drawing.
    showTip(key, x, y) {
      const text = this.describe(key);
      this.tip.hidden = !text;
      this.tip.textContent = text;
      const drawing = this.svg.getBoundingClientRect();
      const row = this.tip.parentNode.getBoundingClientRect();
      this.tip.style.left = Math.round(drawing.left - row.left + x + 12) + 'px';
      this.tip.style.top = Math.round(drawing.top - row.top + y + 12) + 'px';
    }

    // The atom stepped to with the keyboard, ringed and named.
    showFocus() {
      const ring = this.svg.querySelector('.lf-focus');
      if (this.focused === undefined || this.atoms.length === 0) {
        ring.innerHTML = '';
        return;
      }
      const spot = this.spots[this.focused];
      const atom = this.atoms[this.focused];
      const r = kinds[this.symbols[atom.symbol][1]][1] * spot.size + 4;
      ring.innerHTML = '<circle cx="' + number(spot.x, 2) + '" cy="' + number(spot.y, 2) +
        '" r="' + number(r, 2) + '" class="lf-focus-ring"/>';
      const box = this.svg.getBoundingClientRect();
      const scale = box.width / (style.size + style.legendWidth);
      this.showTip('a' + this.focused, spot.x * scale, spot.y * scale);
    }

    listen() {
      const svg = this.svg;
      let dragging = null;
      svg.addEventListener('pointerdown', (event) => {
        dragging = { x: event.clientX, y: event.clientY };
        svg.setPointerCapture(event.pointerId);
      });
      svg.addEventListener('pointermove', (event) => {
        if (dragging) {
          this.turn((event.clientX - dragging.x) * 0.01, (event.clientY - dragging.y) * 0.01);
          dragging = { x: event.clientX, y: event.clientY };
          return;
        }
        const target = event.target.closest && event.target.closest('[data-k]');
        const box = svg.getBoundingClientRect();
        if (target) this.showTip(target.dataset.k, event.clientX - box.left,
                                 event.clientY - box.top);
        else if (this.focused === undefined) this.tip.hidden = true;
      });
      const stop = () => { dragging = null; };
      svg.addEventListener('pointerup', stop);
      svg.addEventListener('pointercancel', stop);
      svg.addEventListener('pointerleave', () => {
        if (this.focused === undefined) this.tip.hidden = true;
      });
      svg.addEventListener('keydown', (event) => {
        const step = 10 * Math.PI / 180;
        const turns = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step],
                        ArrowDown: [0, step] };
        if (turns[event.key]) {
          this.turn(...turns[event.key]);
        } else if ((event.key === ']' || event.key === '[') && this.atoms.length > 0) {
          const n = this.atoms.length;
          const from = this.focused === undefined ? (event.key === ']' ? -1 : 0) : this.focused;
          this.focused = (from + (event.key === ']' ? 1 : n - 1)) % n;
          this.showFocus();
        } else if (event.key === 'Escape') {
          this.focused = undefined;
          this.tip.hidden = true;
          this.showFocus();
        } else {
          return;
        }
        event.preventDefault();
      });
      svg.addEventListener('blur', () => {
        this.focused = undefined;
        this.tip.hidden = true;
        this.showFocus();
      });
    }
  }

  buildTable();
  applyFilters();
  // For the tests and the benchmark: when the page had its table.
  window.lfReport = { ready: performance.now(), rows: files.length };
})();
