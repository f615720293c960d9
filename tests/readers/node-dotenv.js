'use strict'
// What the npm package dotenv's parse reads from <dir>/0.env … <dir>/<count - 1>.env: one JSON
// line per file, {"failed": false, "values": {name: value}}. `node <this> <dir> <count>`.
// The package comes from tests/readers/package-lock.json (npm ci --prefix tests/readers).

const fs = require('fs')
const path = require('path')

const unavailableStatus = 77

// Qt's JSON parser drops a U+FEFF inside a string, so everything beyond ASCII goes as an escape.
function asciiJson (value) {
  return JSON.stringify(value).replace(/[\u007f-\uffff]/g,
    (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'))
}

function loadDotenv () {
  try {
    return require('dotenv')
  } catch (error) {
    process.stderr.write('the npm package dotenv is not installed: ' +
      `npm ci --prefix ${__dirname} --no-audit --no-fund (${error.message.split('\n')[0]})\n`)
    process.exit(unavailableStatus)
  }
}

function main () {
  const dotenv = loadDotenv()
  const [folder, countText] = process.argv.slice(2)
  const lines = []
  for (let i = 0; i < Number(countText); i++) {
    const values = dotenv.parse(fs.readFileSync(path.join(folder, `${i}.env`)))
    lines.push(asciiJson({ failed: false, values }) + '\n')
  }
  process.stdout.write(lines.join(''))
}

main()
