/*
 * jquery.anchor.js -- in-page links for the pages that pagloom builds, and
 * two mends for jQuery Mobile 1.2 in today's browsers. Load it after jQuery
 * (1.8) and jQuery Mobile.
 *
 * In-page links. A link of the class "anchorLink" whose address is "#" and an
 * id scrolls smoothly to that element: the header's "Direct download" button
 * (#donate and the page letter) and the footer's "Top" button (#top and the
 * page letter). jQuery Mobile brings later pages in by Ajax and keeps only
 * their page division, so the element is looked for in the page being shown
 * first and in the whole document after that; an id that begins with "top"
 * stands for the top of the page being shown, since the body tag that holds
 * it stays behind. The address bar is left as it is. A link whose element
 * is not in its own page leads nowhere and is hidden: the "Direct download"
 * button of a page without a download block (a page made of an INCLUDE
 * body, say). Each page is judged by itself when it is created, so a page
 * that comes in by Ajax is judged too, whatever the other pages that jQuery
 * Mobile keeps in the document hold.
 *
 * Wide pictures. A picture in a page's content is at most as wide as the
 * content, its height in proportion, so that a wide inline picture is not
 * cut off on a phone. Popups are outside the content (the framework moves
 * them into a container of their own, which it fits to the screen). The
 * rule weighs less than any other that names a class, so the framework's
 * sizes for list view icons and thumbnails, and a page's own rules, stay.
 *
 * Captions. A popup's caption, under its picture, is as wide as the
 * picture and no wider (its own width does not count when the popup is
 * sized), dark on light over the popup's dark overlay.
 *
 * Galleries and the keyboard. Each gallery popup gets a bar over its
 * picture with a close button and, in a gallery of several, previous and
 * next buttons and a counter ("2 / 4", which describes the dialog); the
 * arrow keys and a swipe walk the gallery too, closing the popup and
 * opening its neighbour's. Tab and Shift-Tab stay inside an open popup. A
 * closed popup's container is hidden (visibility and aria-hidden), so a
 * screen reader no longer reads it after the footer. The page's scroll
 * padding is kept to its fixed header's and footer's heights, and a
 * focused element that one of them still covers is scrolled clear of it;
 * every Tab stop shows its focus with an outline.
 *
 * Pages opened from disk. From a file:// address the browser refuses the
 * requests with which jQuery Mobile loads a page by Ajax, and the visitor
 * stays where he was. There every link to another page is marked
 * data-ajax="false" when it is tapped, before the framework's own click
 * handler looks at it (a listener on the document that runs first, in the
 * capturing phase), so that it is followed by ordinary navigation. In-page
 * links and popups ("#...") are left to the framework; over http(s)
 * nothing changes.
 *
 * Animation ends. jQuery Mobile 1.2 waits for the end of a page transition
 * with .one("webkitAnimationEnd animationend", callback), and jQuery 1.8's
 * one() unbinds only the event type that fired. A browser that fires only
 * "animationend" leaves a stale "webkitAnimationEnd" handler on every page
 * that came in; when that page goes out later, the stale callback runs too
 * and toggles "ui-mobile-viewport-transitioning" on the viewport once more,
 * whose height: 100% and overflow: hidden leave the next page unscrollable.
 * $.fn.animationComplete is replaced by one that runs the callback once and
 * unbinds both names.
 *
 * Escape. Each jQuery Mobile 1.2 popup binds its window keyup handler
 * through a $.proxy that shares one guid with those of all other popups, so
 * when the framework removes a page that held popups, every popup loses its
 * Escape handler. The handler here closes the open popup when the
 * framework's own did not.
 *
 * jQuery Mobile 1.4 has neither defect: its animationComplete, which takes
 * more arguments, is kept, and its Escape handler closes the popup first.
 *
 * Access. The framework's pages are mended for visitors with a screen
 * reader, a keyboard or weak eyes, whatever the page's markup: a popup
 * button's aria-owns="#id" (not an id) becomes aria-controls="id"; a list
 * divider, which the framework makes a heading in place of an item, stays
 * an item of its list and holds a heading of level 2 (under the page's
 * heading), and other headings it makes get that level too; pinch zoom
 * stays on, where the framework turns it off while a page has fixed
 * toolbars; an open popup is a dialog named by the caption of the button
 * that opens it, takes the focus, closes with Escape and gives the focus
 * back to that button; and a popup's picture with an empty alt text gets
 * the same caption. The framework's link colour on its light theme (1.2's
 * "c", #2489ce, 3.3:1 on the page's background; 1.4's "a", #38c) is made
 * darker, #16679e, 5.2:1: the rule comes after the framework's stylesheet
 * and weighs the same, so it takes its place.
 */
(function ($, window, document) {
    "use strict";

    var scrollMilliseconds = 400;
    var escapeKey = 27;
    var tabKey = 9;
    var leftKey = 37;
    var rightKey = 39;
    var focusMargin = 8;
    var walkMilliseconds = 50;
    var walkSerial = 0;

    if (!$ || $(document).data("anchorLinks")) {
        return;
    }
    $(document).data("anchorLinks", true);

    // The nearest link at or around the tapped element.
    function linkAround(element) {
        while (element && element.nodeName !== "A") {
            element = element.parentNode;
        }
        return element;
    }

    if (window.location.protocol === "file:" && document.addEventListener) {
        document.addEventListener("click", function (event) {
            var link = linkAround(event.target);
            var address = link ? link.getAttribute("href") : null;
            if (address && address.charAt(0) !== "#") {
                link.setAttribute("data-ajax", "false");
            }
        }, true);
    }

    function addStyleRule(rule) {
        var style = document.createElement("style");
        style.appendChild(document.createTextNode(rule));
        (document.getElementsByTagName("head")[0] || document.documentElement).appendChild(style);
    }

    addStyleRule(":where(.ui-content) img { max-width: 100%; height: auto; }");
    addStyleRule(".photopopup .photocaption { margin: 0; padding: .5em 1em; width: 0; " +
                 "min-width: 100%; box-sizing: border-box; background: #fff; color: #222; " +
                 "text-align: center; }");
    // jQuery Mobile 1.2's theme "c", and 1.4's theme "a", whose rule is
    // html body .ui-group-theme-a a; their buttons keep their own colours.
    addStyleRule(".ui-body-c .ui-link, .ui-body-c .ui-link:visited, " +
                 "html body .ui-page-theme-a a:not(.ui-btn), " +
                 "html body .ui-page-theme-a a:not(.ui-btn):visited { color: #16679e; }");

    function shownPage() {
        var page = $.mobile && $.mobile.activePage;
        if (page && page.length) {
            return page;
        }
        page = $(".ui-page-active");
        return page.length ? page.last() : $(document.body);
    }

    // The element of the page with exactly this id. The id is compared as
    // text, so it needs no escaping for a selector.
    function findInPage(page, id) {
        return page.find("[id]").filter(function () {
            return this.id === id;
        }).first();
    }

    // The element with exactly this id, in the page first.
    function findTarget(page, id) {
        var inPage = findInPage(page, id);
        if (inPage.length) {
            return inPage;
        }
        var element = document.getElementById(id);
        return element ? $(element) : $();
    }

    // The id that an in-page link leads to, or null for any other link.
    function linkedId(link) {
        var address = $(link).attr("href") || "";
        return address.charAt(0) === "#" ? address.substring(1) : null;
    }

    function hideLinksLeadingNowhere(page) {
        page.find("a.anchorLink").each(function () {
            var id = linkedId(this);
            if (id !== null && id.indexOf("top") !== 0 && !findInPage(page, id).length) {
                $(this).hide();
            }
        });
    }

    // The height of the page's header bar when it stays fixed at the top.
    function fixedHeaderHeight(page) {
        var header = page.find(".ui-header-fixed").first();
        if (!header.length || header.css("position") !== "fixed") {
            return 0;
        }
        return header.outerHeight();
    }

    function scrollSmoothlyTo(top) {
        $("html, body").stop(true).animate({scrollTop: Math.max(0, Math.round(top))},
                                           scrollMilliseconds);
    }

    // The framework creates every page, the first one included, after this
    // file has run; without the framework, the page divisions are judged as
    // they are once the document is there.
    $(document).on("pagecreate", function (event) {
        hideLinksLeadingNowhere($(event.target));
    });
    $(function () {
        if (!$.mobile) {
            var pages = $("[data-role='page']");
            (pages.length ? pages : $(document.body)).each(function () {
                hideLinksLeadingNowhere($(this));
            });
        }
    });

    $(document).on("click", "a.anchorLink", function (event) {
        var id = linkedId(this);
        if (id === null) {
            return;
        }
        event.preventDefault();
        var page = shownPage();
        if (id.indexOf("top") === 0) {
            scrollSmoothlyTo(page.offset().top);
            return;
        }
        var target = findTarget(page, id);
        if (target.length) {
            scrollSmoothlyTo(target.offset().top - fixedHeaderHeight(page));
        }
    });

    var frameworkAnimationComplete = $.fn.animationComplete;
    if (typeof frameworkAnimationComplete === "function" &&
            frameworkAnimationComplete.length < 2) {
        $.fn.animationComplete = function (callback) {
            var eventNames = "webkitAnimationEnd animationend";
            if (!$.support.cssTransitions) {
                window.setTimeout(callback, 0);
                return $(this);
            }
            return this.each(function () {
                var element = $(this);
                var ended = function () {
                    element.unbind(eventNames, ended);
                    return callback.apply(this, arguments);
                };
                element.bind(eventNames, ended);
            });
        };
    }

    // Pinch zoom stays on: the framework's fixed toolbars would turn it off
    // while their page is shown (and, on iOS, a tilted phone too).
    if ($.mobile && $.mobile.zoom) {
        $.mobile.zoom.disable = function () {};
        $.mobile.zoom.enable();
    }

    // The caption of the page's button that opens the popup of this id.
    function popupCaption(page, id) {
        var button = page.find("a[href]").filter(function () {
            return $(this).attr("href") === "#" + id;
        }).first();
        return $.trim(button.text());
    }

    function mendPageAccess(page) {
        page.find("a[aria-owns]").each(function () {
            var owned = $(this).attr("aria-owns");
            if (owned.charAt(0) === "#") {
                $(this).removeAttr("aria-owns");
                if (document.getElementById(owned.substring(1))) {
                    $(this).attr("aria-controls", owned.substring(1));
                }
            }
        });
        // A list's divider stays an item of the list, with a heading in it.
        page.find("li.ui-li-divider[role='heading']").each(function () {
            $(this).removeAttr("role").wrapInner("<span role='heading' aria-level='2'></span>");
        });
        page.find("[role='heading']:not([aria-level])").attr("aria-level", "2");
    }

    function mendPopupAccess(popup) {
        var id = popup.attr("id");
        var page = popup.closest(".ui-page");
        var caption = id ? popupCaption(page.length ? page : $(document), id) : "";
        var container = popup.parent(".ui-popup-container");
        var dialog = container.length ? container : popup;
        dialog.attr({role: "dialog", "aria-modal": "true"});
        if (caption) {
            dialog.attr("aria-label", caption);
            popup.find("img[alt='']").attr("alt", caption);
        }
    }

    $(document).on("pagecreate", function (event) {
        mendPageAccess($(event.target));
    });
    $(document).on("popupcreate", function (event) {
        mendPopupAccess($(event.target));
    });
    $(document).on("popupafteropen", function (event) {
        var dialog = $(event.target).closest(".ui-popup-container");
        if (dialog.length && !$.contains(dialog[0], document.activeElement) &&
                dialog[0] !== document.activeElement) {
            dialog.attr("tabindex", "-1").focus();
        }
    });
    $(document).on("popupafterclose", function (event) {
        var id = $(event.target).attr("id");
        var page = shownPage();
        if (!id) {
            return;
        }
        page.find("a[href]").filter(function () {
            return $(this).attr("href") === "#" + id;
        }).first().focus();
    });

    $(document).on("keyup", function (event) {
        var popups = $.mobile && $.mobile.popup;
        var open = popups && popups.active;
        if (event.keyCode === escapeKey) {
            walkSerial += 1;
        }
        if (event.keyCode !== escapeKey || !open) {
            return;
        }
        var keyEvent = event.originalEvent;
        // The framework's handler is bound on the window, so it runs after
        // this one; when it closes the popup it eats the event.
        window.setTimeout(function () {
            if ((keyEvent && keyEvent.defaultPrevented) || popups.active !== open ||
                    open._isOpen === false) {
                return;
            }
            open.close();
        }, 0);
    });

    // The open popup's container, if any (1.2 and 1.4 mark it alike).
    function openPopupContainer() {
        return $(".ui-popup-container.ui-popup-active").last();
    }

    // A closed popup is no part of the page for a screen reader: the
    // framework only moves its container off the screen (1.2 marks it
    // ui-selectmenu-hidden, 1.4 ui-popup-hidden).
    addStyleRule(".ui-popup-container.ui-popup-hidden, " +
                 ".ui-popup-container.ui-selectmenu-hidden { visibility: hidden; }");
    $(document).on("popupcreate popupafterclose", function (event) {
        $(event.target).closest(".ui-popup-container").attr("aria-hidden", "true");
    });
    $(document).on("popupbeforeposition popupafteropen", function (event) {
        $(event.target).closest(".ui-popup-container").removeAttr("aria-hidden");
    });

    // Tab and Shift-Tab go round the open popup's own controls, never to
    // the page behind its overlay.
    function tabStops(container) {
        return container.find("a[href], button, input, select, textarea, [tabindex]")
            .filter(function () {
                return this.tabIndex >= 0 && !this.disabled && $(this).is(":visible");
            });
    }

    $(document).on("keydown", function (event) {
        var container = openPopupContainer();
        if (event.keyCode !== tabKey || !container.length) {
            return;
        }
        event.preventDefault();
        var stops = tabStops(container);
        if (!stops.length) {
            container.attr("tabindex", "-1").focus();
            return;
        }
        var at = stops.index(document.activeElement);
        var last = stops.length - 1;
        var next = event.shiftKey ? (at <= 0 ? last : at - 1) : (at < 0 || at === last ? 0 : at + 1);
        stops.eq(next).focus();
    });

    // The fixed header and footer of the page shown, and their heights.
    function fixedBarHeights(page) {
        var heights = {top: 0, bottom: 0};
        page.find(".ui-header-fixed, .ui-footer-fixed").each(function () {
            var bar = $(this);
            if (bar.css("position") !== "fixed" || !bar.is(":visible")) {
                return;
            }
            var side = bar.hasClass("ui-header-fixed") ? "top" : "bottom";
            heights[side] = Math.max(heights[side], bar.outerHeight());
        });
        return heights;
    }

    // The browser scrolls a focused element clear of the fixed bars by the
    // scroll padding; what it leaves under them is scrolled clear here.
    function keepScrollPadding() {
        var heights = fixedBarHeights(shownPage());
        var style = document.documentElement.style;
        style.scrollPaddingTop = heights.top + "px";
        style.scrollPaddingBottom = heights.bottom + "px";
    }
    $(document).on("pageshow", keepScrollPadding);
    $(window).on("resize", keepScrollPadding);
    $(keepScrollPadding);

    function scrollClearOfBars(element) {
        if (!element.getBoundingClientRect ||
                $(element).closest(".ui-header-fixed, .ui-footer-fixed, .ui-popup-container").length) {
            return;
        }
        var heights = fixedBarHeights(shownPage());
        var box = element.getBoundingClientRect();
        var bottom = window.innerHeight - heights.bottom;
        // An element taller than the room between the bars (the page
        // itself, which the framework focuses after a change) stays put.
        if (box.height > bottom - heights.top) {
            return;
        }
        if (box.bottom > bottom) {
            window.scrollBy(0, Math.ceil(box.bottom - bottom) + focusMargin);
        } else if (box.top < heights.top) {
            window.scrollBy(0, Math.floor(box.top - heights.top) - focusMargin);
        }
    }
    // Nothing is scrolled while a popup is open: the framework keeps it
    // where it placed it, and closes it when the page scrolls under it.
    $(document).on("focusin", function (event) {
        var element = event.target;
        if (openPopupContainer().length) {
            return;
        }
        window.setTimeout(function () {
            if (document.activeElement === element && !openPopupContainer().length) {
                scrollClearOfBars(element);
            }
        }, 0);
    });

    // Every Tab stop shows its focus, also where the framework's theme
    // takes the outline away.
    addStyleRule("html body a:focus-visible, html body button:focus-visible, " +
                 "html body [tabindex]:focus-visible { outline: 3px solid #16679e; " +
                 "outline-offset: 2px; }");

    // A gallery's popups: those of the popup buttons of one paragraph, in
    // their order.
    function galleryOf(popup) {
        var page = popup.closest(".ui-page");
        var button = (page.length ? page : $(document)).find("a[data-rel='popup']")
            .filter(function () {
                return $(this).attr("href") === "#" + popup.attr("id");
            }).first();
        return button.parent().children("a[data-rel='popup']").map(function () {
            return $(this).attr("href").substring(1);
        }).get();
    }

    function walkGallery(popup, step) {
        var ids = galleryOf(popup);
        var at = $.inArray(popup.attr("id"), ids);
        if (ids.length < 2 || at < 0) {
            return;
        }
        var page = popup.closest(".ui-page");
        var next = findInPage(page.length ? page : $(document.body),
                              ids[(at + step + ids.length) % ids.length]);
        // The framework goes back in the history as a popup closes; the
        // neighbour opens once that has settled, and once more should an
        // engine's late navigation have closed it again.
        // Only the last walk opens anything: a step taken meanwhile, or
        // Escape, ends this one.
        var walk = ++walkSerial;
        var open = function () {
            if (walk === walkSerial) {
                next.popup("open", {positionTo: "window"});
            }
        };
        popup.one("popupafterclose", function () {
            window.setTimeout(open, walkMilliseconds);
            window.setTimeout(function () {
                if (!next.parent(".ui-popup-container").hasClass("ui-popup-active") &&
                        !openPopupContainer().length) {
                    open();
                }
                if (walk === walkSerial) {
                    walkSerial += 1;
                }
            }, 8 * walkMilliseconds);
        });
        popup.popup("close");
    }

    function controlButton(name, face, action) {
        return $("<button type='button'></button>").addClass("pagloomPopupControl")
            .attr("aria-label", name).text(face).on("click", function (event) {
                event.preventDefault();
                action();
            });
    }

    // Each gallery popup gets a bar over its picture: previous, the
    // counter, next (in a gallery of several) and close. The counter
    // describes the dialog, so that a screen reader says it.
    addStyleRule(".pagloomPopupBar { display: flex; align-items: center; width: 0; " +
                 "min-width: 100%; box-sizing: border-box; background: #222; color: #fff; }" +
                 ".pagloomPopupBar .pagloomPopupCount { flex: 1; text-align: center; " +
                 "font-size: .9em; }" +
                 ".pagloomPopupControl { min-width: 44px; min-height: 44px; margin: 0; " +
                 "border: 0; background: transparent; color: #fff; font-size: 1.4em; " +
                 "cursor: pointer; }");

    function addGalleryControls(popup) {
        if (!popup.hasClass("photopopup") || popup.children(".pagloomPopupBar").length) {
            return;
        }
        var ids = galleryOf(popup);
        var at = $.inArray(popup.attr("id"), ids);
        var bar = $("<div class='pagloomPopupBar'></div>");
        if (ids.length > 1 && at >= 0) {
            var counterId = popup.attr("id") + "-count";
            bar.append(controlButton("Previous screenshot", "\u2039", function () {
                walkGallery(popup, -1);
            }));
            bar.append($("<span class='pagloomPopupCount'></span>").attr("id", counterId)
                .text((at + 1) + " / " + ids.length));
            bar.append(controlButton("Next screenshot", "\u203A", function () {
                walkGallery(popup, 1);
            }));
            popup.closest(".ui-popup-container").attr("aria-describedby", counterId);
            popup.on("swipeleft", function () {
                walkGallery(popup, 1);
            }).on("swiperight", function () {
                walkGallery(popup, -1);
            });
        } else {
            bar.append($("<span class='pagloomPopupCount'></span>"));
        }
        bar.append(controlButton("Close", "\u00D7", function () {
            walkSerial += 1;
            popup.popup("close");
        }));
        popup.prepend(bar);
    }

    $(document).on("popupcreate", function (event) {
        addGalleryControls($(event.target));
    });

    // The arrow keys walk the open popup's gallery.
    $(document).on("keydown", function (event) {
        var popup = openPopupContainer().children(".photopopup");
        if (!popup.length || (event.keyCode !== leftKey && event.keyCode !== rightKey)) {
            return;
        }
        event.preventDefault();
        walkGallery(popup, event.keyCode === rightKey ? 1 : -1);
    });
}(window.jQuery, window, document));
