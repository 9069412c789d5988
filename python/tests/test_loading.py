"""Where the package looks for the library, and the one ImportError when it is not there."""

import os
import subprocess
import sys

from zavutil import _native

PACKAGE = os.path.join("site", "zavutil")


def test_places_tried_in_order():
    assert _native.candidates("linux", PACKAGE, {}) == ["libZAVUtilLib.so.0"]
    assert _native.candidates("linux", PACKAGE, {"ZAVUTIL_LIBRARY_DIR": "/b/lib"}) == [
        os.path.join("/b/lib", "libZAVUtilLib.so.0")]
    assert _native.candidates("win32", PACKAGE, {}) == [
        os.path.join(PACKAGE, "ZAVUtilLib.dll"), os.path.join("site", "ZAVUtilLib.dll"),
        os.path.join("bin", "ZAVUtilLib.dll"), "ZAVUtilLib.dll"]


def test_a_missing_library_is_one_import_error_naming_where_it_looked(tmp_path):
    environment = dict(os.environ, ZAVUTIL_LIBRARY_DIR=str(tmp_path))
    package_parent = os.path.dirname(os.path.dirname(os.path.abspath(_native.__file__)))
    result = subprocess.run([sys.executable, "-c", "import zavutil"], cwd=package_parent, env=environment,
                            capture_output=True, text=True)
    assert result.returncode == 1
    last = result.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError: zavutil: the library libZAVUtilLib.so.0 cannot be loaded")
    assert os.path.join(str(tmp_path), "libZAVUtilLib.so.0") in last and "ZAVUTIL_LIBRARY_DIR" in last
