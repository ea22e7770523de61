'use strict';
const { ensureDebianPackages, build } = require('./common');

ensureDebianPackages();
build();
