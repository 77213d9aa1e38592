// The course page: lists this classroom's courses from the back end and enters one through the
// program's bridge (window.kcBridge, set by the program before or after this script runs).
'use strict';

var coursePage = {
    ecode: new URLSearchParams(location.search).get('ecode') || '',
    signedInElsewhere: false,
    requestTimeoutMs: 10000
};

function showMessage(text, warning) {
    var message = document.getElementById('message');
    message.textContent = text;
    message.className = warning ? 'message warning' : 'message';
    message.hidden = false;
    document.getElementById('courses').hidden = true;
}

function withBridge(use) {
    if (window.kcBridge)
        use(window.kcBridge);
    else
        window.addEventListener('kcbridgeready', function () { use(window.kcBridge); }, { once: true });
}

// The back end's address as the program gives it ("127.0.0.1:8080" or "http://...").
function serviceUrl(host, path) {
    var base = String(host || '').trim();
    if (!base)
        return '';
    if (base.indexOf('://') < 0)
        base = 'http://' + base;
    return base.replace(/\/+$/, '') + '/' + path;
}

function timeText(seconds) {
    var value = parseInt(seconds, 10);
    if (isNaN(value))
        return '';
    var date = new Date(value * 1000);
    function two(n) { return (n < 10 ? '0' : '') + n; }
    return date.getFullYear() + '-' + two(date.getMonth() + 1) + '-' + two(date.getDate())
        + ' ' + two(date.getHours()) + ':' + two(date.getMinutes());
}

function enterCourse(course) {
    if (coursePage.signedInElsewhere)
        return;
    // 1: this classroom speaks in the course; 2: it listens.
    var type = String(course.e_code) === coursePage.ecode ? 1 : 2;
    withBridge(function (bridge) {
        bridge.invoke('courseEnter', [coursePage.ecode, type, JSON.stringify(course)]);
    });
}

function showCourses(courses) {
    if (coursePage.signedInElsewhere)
        return;
    var body = document.querySelector('#courses tbody');
    body.textContent = '';
    courses.forEach(function (course) {
        var row = document.createElement('tr');
        row.className = 'course';
        row.dataset.scId = String(course.sc_id);
        [course.title, timeText(course.sc_start_time), timeText(course.sc_end_time)].forEach(function (text) {
            var cell = document.createElement('td');
            cell.textContent = text || '';
            row.appendChild(cell);
        });
        var action = document.createElement('td');
        var button = document.createElement('button');
        button.className = 'enter';
        button.textContent = 'Enter';
        button.disabled = coursePage.signedInElsewhere;
        button.addEventListener('click', function () { enterCourse(course); });
        action.appendChild(button);
        row.appendChild(action);
        body.appendChild(row);
    });
    document.getElementById('message').hidden = true;
    document.getElementById('courses').hidden = false;
}

function isCourse(value) {
    return value && typeof value === 'object' && typeof value.sc_id !== 'undefined';
}

function loadCourses(host) {
    var url = serviceUrl(host, 'api/course/list?e_code=' + encodeURIComponent(coursePage.ecode));
    if (!url) {
        showMessage('The course service is not configured.', true);
        return;
    }
    var request = new XMLHttpRequest();
    request.open('GET', url);
    request.timeout = coursePage.requestTimeoutMs;
    request.onload = function () {
        var reply = null;
        try {
            reply = JSON.parse(request.responseText);
        } catch (e) {
            reply = null;
        }
        if (request.status !== 200 || !reply || typeof reply !== 'object') {
            showMessage('The course service gave no usable answer. Please try again later.', true);
        } else if (reply.success !== true) {
            showMessage('This classroom is not known to the course service (error '
                        + String(reply.errCode) + ').', true);
        } else if (!Array.isArray(reply.data) || reply.data.filter(isCourse).length === 0) {
            showMessage('There are no courses for this classroom.', false);
        } else {
            showCourses(reply.data.filter(isCourse));
        }
    };
    request.onerror = request.ontimeout = function () {
        showMessage('The course service cannot be reached. Please check the network and try again.', true);
    };
    request.send();
}

// Called by the program when this device has been signed in elsewhere: no more entries.
function cloneExpiration() {
    coursePage.signedInElsewhere = true;
    document.querySelectorAll('button.enter').forEach(function (button) { button.disabled = true; });
    showMessage('This device has signed in elsewhere. Courses can no longer be entered here.', true);
    return true;
}

document.getElementById('classroom').textContent = coursePage.ecode ? 'Classroom ' + coursePage.ecode : '';
if (!/^[0-9]+$/.test(coursePage.ecode)) {
    showMessage('This classroom has not signed in yet.', true);
} else {
    showMessage('Loading the courses...', false);
    withBridge(function (bridge) { loadCourses(bridge.HostAddress); });
}
