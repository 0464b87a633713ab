// SPDX-FileCopyrightText: 2026 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Validates a CycloneDX 1.5 JSON bill of materials against the standard's
// own strict schema, with the CycloneDX project's library.
// usage: node validate.js FILE
'use strict';
const fs = require('fs');
const { Validation } = require('@cyclonedx/cyclonedx-library');

// The format's version, as the library names its schemas.
const VERSION = '1.5';

const file = process.argv[2];
if (!file) {
  console.error('usage: validate.js FILE');
  process.exit(2);
}
const validator = new Validation.JsonStrictValidator(VERSION);
validator.validate(fs.readFileSync(file, 'utf8')).then(
  (errors) => {
    if (errors !== null) {
      console.error(`${file} is not valid CycloneDX 1.5: ${JSON.stringify(errors)}`);
      process.exit(1);
    }
    console.log(`${file}: valid CycloneDX 1.5`);
  },
  (error) => {
    console.error(`${file}: ${error.message}`);
    process.exit(1);
  });
