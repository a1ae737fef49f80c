// Serves the game's page (build-web/site) on loopback, each file compressed when the browser takes
// gzip, and passes /api/... on to the ranking service, so the page and the service share one
// origin and the browser makes no cross-origin checks.
//   node tools/web/serve.mjs --site build-web/site [--port 0] [--ranking http://127.0.0.1:8080]
// Prints "serve: listening on http://127.0.0.1:<port>/" once it listens.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const site = path.resolve(option('--site', 'build-web/site'));
const port = Number(option('--port', '0'));
const ranking = option('--ranking', '');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
};

function sendFile(request, response) {
  const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  const name = pathname === '/' ? 'index.html' : pathname.slice(1);
  const file = path.join(site, name);
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404, {'Content-Type': 'text/plain'});
    response.end('not found\n');
    return;
  }
  const headers = {
    'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    // The service worker checks the network first, so nothing here needs to be kept long.
    'Cache-Control': 'no-cache',
    'Vary': 'Accept-Encoding',
  };
  let body = file;
  if (/\bgzip\b/.test(request.headers['accept-encoding'] || '') && fs.existsSync(file + '.gz')) {
    body = file + '.gz';
    headers['Content-Encoding'] = 'gzip';
  }
  headers['Content-Length'] = fs.statSync(body).size;
  response.writeHead(200, headers);
  if (request.method === 'HEAD') response.end();
  else fs.createReadStream(body).pipe(response);
}

// /api/x goes to the service as /x, with its answer passed back as it came.
function passToRanking(request, response) {
  if (!ranking) {
    response.writeHead(502, {'Content-Type': 'text/plain'});
    response.end('no ranking service\n');
    return;
  }
  const target = new URL(request.url.slice('/api'.length) || '/', ranking);
  const headers = {...request.headers, host: target.host};
  const upstream = http.request(target, {method: request.method, headers}, (answer) => {
    response.writeHead(answer.statusCode, answer.headers);
    answer.pipe(response);
  });
  upstream.on('error', () => {
    if (!response.headersSent) response.writeHead(502, {'Content-Type': 'text/plain'});
    response.end('ranking service unreachable\n');
  });
  request.pipe(upstream);
}

const server = http.createServer((request, response) => {
  if (request.url.startsWith('/api/')) passToRanking(request, response);
  else if (request.method === 'GET' || request.method === 'HEAD') sendFile(request, response);
  else {
    response.writeHead(405);
    response.end();
  }
});
server.listen(port, '127.0.0.1', () => {
  console.log(`serve: listening on http://127.0.0.1:${server.address().port}/`);
});
