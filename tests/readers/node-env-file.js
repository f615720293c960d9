'use strict'
// What `node --env-file=FILE` puts into the environment, for <dir>/0.env … <dir>/<count - 1>.env:
// one JSON line per file, {"failed": bool, "values": {name: value}} with the variables the file
// added. `node <this> <dir> <count> [--real]`.
//
// Starting node once per file is slow, so the files are read in this one process with
// util.parseEnv, which runs the parser behind --env-file. Node then copies that parser's result
// into the environment through C strings and keeps every variable the environment already has;
// where parseEnv's object cannot show that (a NUL, the key __proto__, bytes that are not UTF-8)
// or the file steers node itself (NODE_OPTIONS), the file goes to node --env-file after all.
// --real sends every file there, to check this batch reading against it.

const childProcess = require('child_process')
const fs = require('fs')
const os = require('os')
const path = require('path')
const util = require('util')

const unavailableStatus = 77

// Qt's JSON parser drops a U+FEFF inside a string, so everything beyond ASCII goes as an escape.
function asciiJson (value) {
  return JSON.stringify(value).replace(/[\u007f-\uffff]/g,
    (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'))
}

const printEnvironment = 'process.stdout.write(JSON.stringify(process.env))'

function unavailable (reason) {
  process.stderr.write(`node --env-file cannot be checked here: ${reason}\n`)
  process.exit(unavailableStatus)
}

function hasEnvFileOption () {
  const probe = childProcess.spawnSync(process.execPath, ['--env-file=/dev/null', '-e', '0'])
  return probe.status === 0
}

function needsRealNode (bytes) {
  const text = bytes.toString('utf8')
  return !Buffer.from(text, 'utf8').equals(bytes) || text.includes('\0') ||
    text.includes('__proto__') || text.includes('NODE_OPTIONS')
}

// The variables that are new or changed against this process's own environment.
function added (environment) {
  const values = Object.create(null) // so that a variable named __proto__ is kept
  for (const [name, value] of Object.entries(environment)) {
    if (process.env[name] !== value) {
      values[name] = value
    }
  }
  return values
}

function readInBatch (bytes) {
  const parsed = util.parseEnv(bytes.toString('utf8'))
  const values = Object.create(null) // so that a variable named __proto__ is kept
  for (const [name, value] of Object.entries(parsed)) {
    if (!Object.prototype.hasOwnProperty.call(process.env, name)) {
      values[name] = value
    }
  }
  return { failed: false, values }
}

function readWithNode (file) {
  return new Promise((resolve) => {
    childProcess.execFile(process.execPath, [`--env-file=${file}`, '-e', printEnvironment],
      { env: process.env, maxBuffer: 1 << 30 }, (error, stdout) => {
        if (error) {
          resolve({ failed: true, values: {} })
        } else {
          resolve({ failed: false, values: added(JSON.parse(stdout)) })
        }
      })
  })
}

async function readAll (folder, count, real) {
  const readings = new Array(count)
  const waiting = []
  for (let i = 0; i < count; i++) {
    const file = path.join(folder, `${i}.env`)
    const bytes = fs.readFileSync(file)
    if (real || needsRealNode(bytes)) {
      waiting.push(i)
    } else {
      readings[i] = readInBatch(bytes)
    }
  }
  const workers = Array.from({ length: Math.max(1, os.cpus().length) }, async () => {
    while (waiting.length > 0) {
      const i = waiting.shift()
      readings[i] = await readWithNode(path.join(folder, `${i}.env`))
    }
  })
  await Promise.all(workers)
  return readings
}

async function main () {
  const [folder, countText, mode] = process.argv.slice(2)
  if (!hasEnvFileOption()) {
    unavailable(`node ${process.version} has no --env-file`)
  }
  const real = mode === '--real' || typeof util.parseEnv !== 'function'
  const readings = await readAll(folder, Number(countText), real)
  process.stdout.write(readings.map((reading) => asciiJson(reading) + '\n').join(''))
}

main()
