# Opens a password-encrypted document in LibreOffice over UNO (the password comes on standard
# input) and prints its body text. Exit 0 on success, 2 when LibreOffice refuses the file, 3 when
# it cannot be reached.
import os, subprocess, sys, time, tempfile, shutil
import uno
from com.sun.star.beans import PropertyValue

def prop(name, value):
    p = PropertyValue(); p.Name = name; p.Value = value; return p

def main():
    path = sys.argv[1]
    password = sys.stdin.readline().rstrip("\n")
    profile = tempfile.mkdtemp(prefix="calvera-uno-")
    pipe = "calvera%d" % os.getpid()
    office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore", "--nologo",
                               "-env:UserInstallation=file://" + profile,
                               "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              # Its temporaries go with the profile, even when it has to be killed.
                              env=dict(os.environ, TMPDIR=profile))
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        ctx = None
        for _ in range(120):
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                time.sleep(0.25)
        if ctx is None:
            print("no connection", file=sys.stderr); return 3
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        url = uno.systemPathToFileUrl(os.path.abspath(path))
        doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True), prop("Password", password)))
        if doc is None:
            print("not opened", file=sys.stderr); return 2
        sys.stdout.write(doc.getText().getString())
        doc.close(True)
        try:
            desktop.terminate()
        except Exception:
            pass
        return 0
    finally:
        try:
            office.wait(timeout=20)
        except Exception:
            office.kill()
        shutil.rmtree(profile, ignore_errors=True)

sys.exit(main())
